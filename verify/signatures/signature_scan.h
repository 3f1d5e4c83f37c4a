#pragma once
// Every signature and every content-signing record that a PDF file's bytes hold, found by a
// scan of the bytes for "N G obj" (object_scan.h) and of every object stream among them: in
// whichever revision, object stream or section no cross-reference chain reaches. A later
// update can hide a signature from the document as readers show it (drop it from the form, cut
// the chain that reaches it, make readers rebuild their table without it); its bytes stay, and
// this is where the history check finds them.
//
// The scan parses each object once. Object streams are decoded within a budget; one that
// cannot be decoded (or is past the budget) is named among `unread`, since a signature may
// stand in it. One larger than the PDF library reads is passed over: no revision showed what it
// holds.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct FoundSignature {
  enum class Kind : std::uint8_t {
    kSignature,       // a signature dictionary (/ByteRange and /Contents)
    kContentSigning,  // a field titled "ondrevik_CS_..." that holds a value
  };
  Kind kind = Kind::kSignature;
  int object = 0;          // the object number of the dictionary (or of the field)
  std::size_t offset = 0;  // where its object, or the object stream that holds it, stands
  std::size_t end = 0;     // where that ends
  // kSignature: its signature value and the ranges it covers.
  std::string contents;
  std::vector<std::int64_t> byteRange;
  // kContentSigning: its title (/T, UTF-8), and its value when the field holds it directly
  // (a string); `valueObject` names the object that holds it otherwise.
  std::string title;
  std::string value;
  bool directValue = false;
  int valueObject = 0;
};

struct SignatureScanLimits {
  std::size_t maxDecodedBytes = std::size_t{256} << 20;  // in all
  // One stream: the PDF library inflates no stream beyond 64 MiB, so what a larger one holds
  // was never shown as a signature by any revision; it is passed over, not named unread.
  std::size_t maxStreamBytes = std::size_t{64} << 20;
  std::size_t maxObjects = 4'000'000;
};

struct SignatureScan {
  std::vector<FoundSignature> found;  // in file order
  // Bytes that may hold a signature and could not be read: object streams that do not decode,
  // or everything past a budget.
  std::vector<std::pair<std::size_t, std::size_t>> unread;
  // The text or stream data of every object that may hold a content-signing record's value,
  // by object number, each definition in file order (for records a field names by reference).
  std::vector<std::pair<int, std::string>> values;
};

SignatureScan ScanSignatures(std::string_view file, const SignatureScanLimits& limits = {});
