#include "platform/components/grennix/tiff_container.h"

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

TiffParse ParseTiffContainer(std::span<const std::uint8_t> file, TiffContainer& out) {
  out = {};
  if (file.size() < 8) return TiffParse::kNotTiff;
  if (file[0] == 'I' && file[1] == 'I' && file[2] == 42 && file[3] == 0) {
    out.littleEndian = true;
  } else if (file[0] == 'M' && file[1] == 'M' && file[2] == 0 && file[3] == 42) {
    out.littleEndian = false;
  } else {
    return TiffParse::kNotTiff;
  }
  const Reader read(file, out.littleEndian);

  std::set<std::size_t> seen;
  std::size_t next = read.U32(4);
  if (next == 0) return TiffParse::kMalformed;  // a TIFF has at least one directory
  while (next != 0) {
    if (out.pages.size() >= kMaxTiffPages || !seen.insert(next).second) {
      return TiffParse::kMalformed;
    }
    if (next < 8 || !read.Has(next, 2)) return TiffParse::kMalformed;
    const std::size_t count = read.U16(next);
    const std::size_t tableSize = 2 + 12 * count + 4;
    if (!read.Has(next, tableSize)) return TiffParse::kMalformed;

    TiffDirectory directory;
    directory.offset = next;
    directory.entries.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t at = next + 2 + 12 * i;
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
          return TiffParse::kMalformed;
        }
        entry.valueSize = static_cast<std::size_t>(size);
      }
      directory.entries.push_back(entry);
    }
    out.pages.push_back(std::move(directory));
    next = read.U32(next + 2 + 12 * count);
  }
  return TiffParse::kOk;
}

std::span<const std::uint8_t> EntryValue(std::span<const std::uint8_t> file,
                                         const TiffEntry& entry) {
  if (entry.valueOffset > file.size() || entry.valueSize > file.size() - entry.valueOffset) {
    return {};
  }
  return file.subspan(entry.valueOffset, entry.valueSize);
}

}  // namespace grennix
