#pragma once
// A bounded reader of a TIFF file's structure: the header, the chain of image file directories
// (one per page) and their entries, with the file offset and size of every entry's value. It
// reads nothing of the image data itself; the TIFF signing component uses it to find its
// private tags and the exact bytes of its seal (docs/grennix-tiff-format.md).
//
// Only classic TIFF (II*\0 or MM\0*) is read. Every offset and size is checked against the
// buffer before it is used; nothing is allocated by a count taken from the file beyond what
// the buffer can hold, and a directory chain that loops or runs past kMaxTiffPages ends the
// read as malformed.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace grennix {

inline constexpr std::size_t kMaxTiffPages = 10000;

struct TiffEntry {
  std::uint16_t tag = 0;
  std::uint16_t type = 0;
  std::uint32_t count = 0;
  std::size_t valueOffset = 0;  // file offset of the value bytes (inside the entry when small)
  std::size_t valueSize = 0;    // count times the type's size; 0 for a type this reader lacks
};

struct TiffDirectory {
  std::size_t offset = 0;  // file offset of the directory
  std::vector<TiffEntry> entries;

  // The first entry with `tag`, or null.
  const TiffEntry* Find(std::uint16_t tag) const;
};

struct TiffContainer {
  bool littleEndian = true;
  std::vector<TiffDirectory> pages;
};

enum class TiffParse {
  kOk,
  kNotTiff,    // no TIFF header
  kMalformed,  // a directory or value lies outside the file, the chain loops, or too many pages
  kNoPage,     // the chain ends before the page asked for (FindPageDirectory)
};

TiffParse ParseTiffContainer(std::span<const std::uint8_t> file, TiffContainer& out);

// The directory of one page (from 1) without the rest: the chain is followed from the header to
// that page, each directory on the way inside the file and none of them twice, and the page's
// own directory is read with every check of ParseTiffContainer. The directories after it are
// not looked at, so a page reads in time that grows with its number only, whatever the file
// holds beyond it. kNoPage for a page the chain does not reach (or beyond kMaxTiffPages).
// With `chain`, the offsets of the directories of pages 1 to `page` are written to it.
TiffParse FindPageDirectory(std::span<const std::uint8_t> file, std::size_t page,
                            bool& littleEndian, TiffDirectory& out,
                            std::vector<std::size_t>* chain = nullptr);

// The directory that follows `previous` (read from the same file) in the chain, read with every
// check of ParseTiffContainer: kNoPage at the end of the chain. Whether it is one of the
// directories before (a loop) is the caller's to know.
TiffParse NextPageDirectory(std::span<const std::uint8_t> file, bool littleEndian,
                            const TiffDirectory& previous, TiffDirectory& out);

// The value bytes of `entry` inside `file` (already checked by the parser).
std::span<const std::uint8_t> EntryValue(std::span<const std::uint8_t> file,
                                         const TiffEntry& entry);

// Size in bytes of one value of a TIFF field type, 0 for an unknown type.
std::size_t TiffTypeSize(std::uint16_t type);

}  // namespace grennix
