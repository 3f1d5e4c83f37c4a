#pragma once
// Every "N G obj" that begins a line of a PDF file, in file order: what qpdf and poppler find
// when they rebuild a cross-reference table they cannot read, and where an object that no
// table lists can still stand.
//
// The scan reads each line's first tokens only, so it costs one pass over the bytes whatever
// they hold.

#include <cstddef>
#include <string_view>
#include <vector>

struct ScannedObject {
  int number = 0;
  int generation = 0;
  std::size_t offset = 0;  // where the number starts
};

struct ObjectScan {
  std::vector<ScannedObject> objects;  // in file order
  std::vector<std::size_t> trailers;   // where each "trailer" keyword that begins a line stands
};

// Scans `bytes[from, to)`.
ObjectScan ScanObjectHeaders(std::string_view bytes, std::size_t from, std::size_t to);
