#include "platform/components/grennix/tiff_container.h"

#include <optional>
#include <set>

namespace grennix {
namespace {

class Reader {
 public:
  Reader(std::span<const std::uint8_t> file, bool littleEndian)
      : file_(file), little_(littleEndian) {}

  bool Has(std::size_t offset, std::size_t size) const {
    return offset <= file_.size() && size <= file_.size() - offset;
  }
  std::uint16_t U16(std::size_t at) const {
    return little_ ? static_cast<std::uint16_t>(file_[at] | file_[at + 1] << 8)
                   : static_cast<std::uint16_t>(file_[at] << 8 | file_[at + 1]);
  }
  std::uint32_t U32(std::size_t at) const {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      const std::uint32_t byte = file_[at + (little_ ? 3 - i : i)];
      v = v << 8 | byte;
    }
    return v;
  }

 private:
  std::span<const std::uint8_t> file_;
  bool little_;
};

}  // namespace

std::size_t TiffTypeSize(std::uint16_t type) {
  switch (type) {
    case 1:  // BYTE
    case 2:  // ASCII
    case 6:  // SBYTE
    case 7:  // UNDEFINED
      return 1;
    case 3:  // SHORT
    case 8:  // SSHORT
      return 2;
    case 4:   // LONG
    case 9:   // SLONG
    case 11:  // FLOAT
    case 13:  // IFD
      return 4;
    case 5:   // RATIONAL
    case 10:  // SRATIONAL
    case 12:  // DOUBLE
      return 8;
    default:
      return 0;
  }
}

const TiffEntry* TiffDirectory::Find(std::uint16_t tag) const {
  for (const auto& entry : entries) {
    if (entry.tag == tag) return &entry;
  }
  return nullptr;
}

namespace {

// The header's byte order and first directory: kNotTiff without a header.
TiffParse ReadHeader(std::span<const std::uint8_t> file, bool& littleEndian, std::size_t& first) {
  if (file.size() < 8) return TiffParse::kNotTiff;
  if (file[0] == 'I' && file[1] == 'I' && file[2] == 42 && file[3] == 0) {
    littleEndian = true;
  } else if (file[0] == 'M' && file[1] == 'M' && file[2] == 0 && file[3] == 42) {
    littleEndian = false;
  } else {
    return TiffParse::kNotTiff;
  }
  first = Reader(file, littleEndian).U32(4);
  return TiffParse::kOk;
}

// The offset of the directory after the one at `offset` (0 at the end of the chain); nothing
// when the directory does not lie inside the file.
std::optional<std::size_t> NextDirectory(const Reader& read, std::size_t offset) {
  if (offset < 8 || !read.Has(offset, 2)) return std::nullopt;
  const std::size_t count = read.U16(offset);
  if (!read.Has(offset, 2 + 12 * count + 4)) return std::nullopt;
  return read.U32(offset + 2 + 12 * count);
}

// The directory at `offset` with every entry's value checked against the file; its successor's
// offset into `next`. False when any of it lies outside the file.
bool ReadDirectory(std::span<const std::uint8_t> file, const Reader& read, std::size_t offset,
                   TiffDirectory& directory, std::size_t& next) {
  if (offset < 8 || !read.Has(offset, 2)) return false;
  const std::size_t count = read.U16(offset);
  const std::size_t tableSize = 2 + 12 * count + 4;
  if (!read.Has(offset, tableSize)) return false;
  directory.offset = offset;
  directory.entries.clear();
  directory.entries.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = offset + 2 + 12 * i;
    TiffEntry entry;
    entry.tag = read.U16(at);
    entry.type = read.U16(at + 2);
    entry.count = read.U32(at + 4);
    const std::size_t unit = TiffTypeSize(entry.type);
    if (unit != 0) {
      // count < 2^32 and unit <= 8: the product fits in 64 bits.
      const std::uint64_t size = static_cast<std::uint64_t>(entry.count) * unit;
      if (size <= 4) {
        entry.valueOffset = at + 8;
      } else {
        entry.valueOffset = read.U32(at + 8);
      }
      if (size > file.size() || !read.Has(entry.valueOffset, static_cast<std::size_t>(size))) {
        return false;
      }
      entry.valueSize = static_cast<std::size_t>(size);
    }
    directory.entries.push_back(entry);
  }
  next = read.U32(offset + 2 + 12 * count);
  return true;
}

}  // namespace

TiffParse ParseTiffContainer(std::span<const std::uint8_t> file, TiffContainer& out) {
  out = {};
  std::size_t next = 0;
  if (const TiffParse header = ReadHeader(file, out.littleEndian, next); header != TiffParse::kOk) {
    return header;
  }
  const Reader read(file, out.littleEndian);
  std::set<std::size_t> seen;
  if (next == 0) return TiffParse::kMalformed;  // a TIFF has at least one directory
  while (next != 0) {
    if (out.pages.size() >= kMaxTiffPages || !seen.insert(next).second) {
      return TiffParse::kMalformed;
    }
    TiffDirectory directory;
    if (!ReadDirectory(file, read, next, directory, next)) return TiffParse::kMalformed;
    out.pages.push_back(std::move(directory));
  }
  return TiffParse::kOk;
}

TiffParse FindPageDirectory(std::span<const std::uint8_t> file, std::size_t page,
                            bool& littleEndian, TiffDirectory& out,
                            std::vector<std::size_t>* chain) {
  out = {};
  if (chain) chain->clear();
  std::size_t first = 0;
  if (const TiffParse header = ReadHeader(file, littleEndian, first); header != TiffParse::kOk) {
    return header;
  }
  if (first == 0) return TiffParse::kMalformed;
  if (page < 1 || page > kMaxTiffPages) return TiffParse::kNoPage;
  const Reader read(file, littleEndian);
  // `slow` walks to the page; `fast` runs ahead at twice its pace, over directories of any later
  // page too, and meets it on any loop among the directories walked (Floyd), without memory
  // that grows with the page number.
  std::size_t slow = first, fast = first;
  if (chain) chain->push_back(first);
  for (std::size_t k = 1; k < page; ++k) {
    const std::optional<std::size_t> next = NextDirectory(read, slow);
    if (!next) return TiffParse::kMalformed;
    if (*next == 0) return TiffParse::kNoPage;
    slow = *next;
    if (chain) chain->push_back(slow);
    for (int step = 0; step < 2 && fast != 0; ++step) fast = NextDirectory(read, fast).value_or(0);
    if (fast == slow) return TiffParse::kMalformed;
  }
  std::size_t next = 0;
  return ReadDirectory(file, read, slow, out, next) ? TiffParse::kOk : TiffParse::kMalformed;
}

TiffParse NextPageDirectory(std::span<const std::uint8_t> file, bool littleEndian,
                            const TiffDirectory& previous, TiffDirectory& out) {
  out = {};
  const Reader read(file, littleEndian);
  const std::optional<std::size_t> next = NextDirectory(read, previous.offset);
  if (!next) return TiffParse::kMalformed;
  if (*next == 0) return TiffParse::kNoPage;
  std::size_t after = 0;
  return ReadDirectory(file, read, *next, out, after) ? TiffParse::kOk : TiffParse::kMalformed;
}

std::span<const std::uint8_t> EntryValue(std::span<const std::uint8_t> file,
                                         const TiffEntry& entry) {
  if (entry.valueOffset > file.size() || entry.valueSize > file.size() - entry.valueOffset) {
    return {};
  }
  return file.subspan(entry.valueOffset, entry.valueSize);
}

}  // namespace grennix
