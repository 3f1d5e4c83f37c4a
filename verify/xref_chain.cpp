/*
 * Follows a PDF's cross-reference sections back from the last "startxref" through /Prev and
 * returns them with the oldest first. For each section the reader parses either a classic table or
 * a stream into one map keyed by object number, then looks just past it for the closing
 * "startxref" and "%%EOF". The trailer kept with the section supplies the next offset, so a
 * section must be read before its predecessor can be found. The first failure stops the walk and
 * leaves its reason in the chain beside the sections already read. All streams of one walk draw on
 * a single decoding budget.
 */
#include "verify/xref_chain.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>

#include "verify/pdf_stream_decode.h"

namespace {

constexpr std::string_view kStartXref = "startxref";
constexpr std::string_view kEof = "%%EOF";
// The widest field of a cross-reference stream entry: offsets beyond 2^63 mean nothing.
constexpr std::int64_t kMostFieldBytes = 8;

// The offset the last "startxref" of the file names, or -1.
std::int64_t LastStartXref(std::string_view file) {
  // Searching from the back matters because each incremental update appends its own "startxref",
  // so the last one names the newest section. A missing keyword and an unreadable number both give
  // -1.
  const std::size_t at = file.rfind(kStartXref);
  if (at == std::string_view::npos) return -1;
  std::size_t look = at + kStartXref.size();
  const std::optional<std::int64_t> offset = ReadPdfUnsigned(file, look);
  return offset ? *offset : -1;
}

// After a section: "startxref <offset> %%EOF" and its end of line. Sets the section's end and
// whether it is marked so.
void FindRevisionEnd(std::string_view file, XrefSection& section) {
  // Needs `sectionEnd` and `offset` already set by the section's reader. The end moves forward in
  // steps, so a partial match still records how far it got: without "startxref" and a number it
  // stays at `sectionEnd`.
  std::size_t at = section.sectionEnd;
  section.end = at;
  section.marked = false;
  while (at < file.size() && IsPdfSpace(static_cast<unsigned char>(file[at]))) ++at;
  if (file.substr(at, kStartXref.size()) != kStartXref) return;
  at += kStartXref.size();
  const std::optional<std::int64_t> named = ReadPdfUnsigned(file, at);
  if (!named) return;
  // This end stands when the number names another offset or "%%EOF" does not follow; white space
  // after the number is not counted in it.
  section.end = at;
  while (at < file.size() && IsPdfSpace(static_cast<unsigned char>(file[at]))) ++at;
  if (*named != section.offset || file.substr(at, kEof.size()) != kEof) return;
  at += kEof.size();
  // Takes one line end at most, be it CR, LF or CR LF. A blank line after that lies beyond the
  // revision's end.
  if (at < file.size() && file[at] == '\r') ++at;
  if (at < file.size() && file[at] == '\n') ++at;
  section.end = at;
  section.marked = true;
}

class ChainReader {
 public:
  ChainReader(std::string_view file, std::size_t maxDecoded)
      : file_(file), decodeBudget_(maxDecoded) {}

  XrefChain Read() {
    XrefChain chain;
    std::int64_t offset = LastStartXref(file_);
    if (offset < 0) {
      chain.problem = "no startxref";
      return chain;
    }
    std::set<std::int64_t> seen;
    for (;;) {
      // Offsets are recorded before they are read, so a /Prev naming its own section or a later
      // one is caught on its second visit and the walk must end.
      if (!seen.insert(offset).second) {
        chain.problem = "the /Prev chain loops";
        break;
      }
      XrefSection section;
      // A section that fails is not added to the chain, and its reason is already in
      // `chain.problem`.
      if (!ReadSection(offset, section, chain.problem)) break;
      FindRevisionEnd(file_, section);
      const PdfObject* prev = section.trailer.FindSet("Prev");
      chain.sections.push_back(std::move(section));
      if (!prev) break;
      if (!prev->isInteger() || prev->integer < 0) {
        chain.problem = "a /Prev that is no offset";
        break;
      }
      offset = prev->integer;
    }
    // The walk collects from newest to oldest. The reversal also runs after a break on a problem.
    std::reverse(chain.sections.begin(), chain.sections.end());
    return chain;
  }

 private:
  bool ReadSection(std::int64_t offset, XrefSection& section, std::string& problem) {
    if (offset < 0 || static_cast<std::uint64_t>(offset) >= file_.size()) {
      problem = "a cross-reference offset outside the file";
      return false;
    }
    section.offset = offset;
    std::size_t at = static_cast<std::size_t>(offset);
    // Keeps one entry per object number in ascending order, which the copy into `section.entries`
    // carries over. Since `emplace` ignores a number already present, the order of filling decides
    // which entry stands.
    std::map<int, XrefEntry> entries;
    if (ReadPdfKeyword(file_, at, "xref")) {
      if (!ReadTable(at, entries, section, problem)) return false;
      // A hybrid file: the stream's entries add to the table's (the table's own win).
      if (const PdfObject* stream = section.trailer.FindSet("XRefStm")) {
        // The hybrid stream is read into its own map, and its dictionary and end are dropped: the
        // table's trailer still supplies /Prev, and the table's end is still where the revision's
        // end is sought.
        std::map<int, XrefEntry> more;
        PdfObject dictionary;
        std::size_t end = 0;
        if (!stream->isInteger() ||
            !ReadStream(stream->integer, more, dictionary, end, section.hybridStream, problem)) {
          if (problem.empty()) problem = "an /XRefStm that cannot be read";
          return false;
        }
        for (auto& [number, entry] : more) entries.emplace(number, entry);
      }
    } else {
      std::size_t end = 0;
      if (!ReadStream(offset, entries, section.trailer, end, section.streamObject, problem)) {
        if (problem.empty()) problem = "no cross-reference section where one is named";
        return false;
      }
      section.isStream = true;
      section.sectionEnd = end;
    }
    section.entries.assign(entries.begin(), entries.end());
    return true;
  }

  bool ReadTable(std::size_t& at, std::map<int, XrefEntry>& entries, XrefSection& section,
                 std::string& problem) {
    for (;;) {
      if (ReadPdfKeyword(file_, at, "trailer")) break;
      // A subsection starts with its first object number and a count: "5 2" announces objects 5
      // and 6. With the first number held to the int range and the count bounded by the bytes
      // left, their sum cannot overflow 64 bits, and each object number fits an int.
      const std::optional<std::int64_t> first = ReadPdfUnsigned(file_, at);
      const std::optional<std::int64_t> count = ReadPdfUnsigned(file_, at);
      // Each entry takes at least five bytes ("0 0 n"): a count beyond that is a lie.
      if (!first || !count || *first > std::numeric_limits<int>::max() ||
          *count > static_cast<std::int64_t>((file_.size() - at) / 5) ||
          *first + *count > std::numeric_limits<int>::max()) {
        problem = "a cross-reference table that cannot be read";
        return false;
      }
      for (std::int64_t i = 0; i < *count; ++i) {
        const std::optional<std::int64_t> value = ReadPdfUnsigned(file_, at);
        const std::optional<std::int64_t> generation = ReadPdfUnsigned(file_, at);
        std::size_t look = at;
        const bool inUse = ReadPdfKeyword(file_, look, "n");
        if (!value || !generation || *generation > std::numeric_limits<int>::max() ||
            (!inUse && !ReadPdfKeyword(file_, look, "f"))) {
          problem = "a cross-reference table that cannot be read";
          return false;
        }
        at = look;
        XrefEntry entry;
        entry.type = inUse ? XrefEntry::Type::kInFile : XrefEntry::Type::kFree;
        // Free entries keep their line's first number here too, whereas ReadStream leaves both
        // numbers of a free entry at 0.
        entry.offset = *value;
        entry.generation = static_cast<int>(*generation);
        // The first entry of a number within one section stands, as readers take it.
        entries.emplace(static_cast<int>(*first + i), entry);
      }
    }
    std::optional<PdfObject> trailer = ParsePdfValue(file_, at);
    if (!trailer || !trailer->isDictionary()) {
      problem = "a trailer that cannot be read";
      return false;
    }
    section.trailer = std::move(*trailer);
    section.sectionEnd = at;
    return true;
  }

  // Returns false with `problem` untouched when no cross-reference stream stands at the offset, so
  // the caller can word the reason for its own case. The range check is needed here because an
  // /XRefStm value arrives unchecked.
  bool ReadStream(std::int64_t offset, std::map<int, XrefEntry>& entries, PdfObject& dictionary,
                  std::size_t& end, int& objectNumber, std::string& problem) {
    if (offset < 0 || static_cast<std::uint64_t>(offset) >= file_.size()) return false;
    std::optional<IndirectObject> object =
        ParseIndirectObject(file_, static_cast<std::size_t>(offset));
    if (!object || !object->value.isStream || !object->value.Find("Type") ||
        !object->value.Find("Type")->isName("XRef")) {
      return false;
    }
    const PdfObject& stream = object->value;
    const PdfObject* w = stream.Find("W");
    const PdfObject* size = stream.Find("Size");
    if (!w || !w->isArray() || w->items.size() != 3 || !size || !size->isInteger() ||
        size->integer < 0 || size->integer > std::numeric_limits<int>::max()) {
      problem = "a cross-reference stream without /W or /Size";
      return false;
    }
    std::int64_t widths[3];
    std::int64_t row = 0;
    for (int i = 0; i < 3; ++i) {
      if (!w->items[i].isInteger() || w->items[i].integer < 0 ||
          w->items[i].integer > kMostFieldBytes) {
        problem = "a cross-reference stream with widths that cannot be";
        return false;
      }
      widths[i] = w->items[i].integer;
      row += widths[i];
    }
    // Each entry must use up at least one byte. Otherwise the check for remaining data would never
    // stop a huge count from /Size or /Index.
    if (row == 0) {
      problem = "a cross-reference stream with widths that cannot be";
      return false;
    }
    const DecodedStream data =
        DecodePdfStream(stream, file_.substr(stream.dataOffset, stream.dataLength), decodeBudget_);
    if (data.status != StreamDecodeStatus::kOk) {
      problem = "a cross-reference stream that cannot be decoded";
      return false;
    }
    // What one stream decodes to is no longer available to older ones: 10 MiB out of 64 leaves 54.
    // The subtraction relies on the decoder keeping within the budget passed to it.
    decodeBudget_ -= data.data.size();

    // Pairs of first object number and count: /Index [0 1 20 3] covers objects 0, 20, 21 and 22.
    // Without /Index, one range runs from 0 up to /Size.
    std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
    if (const PdfObject* index = stream.FindSet("Index")) {
      if (!index->isArray() || index->items.size() % 2 != 0) {
        problem = "a cross-reference stream with an /Index that cannot be";
        return false;
      }
      for (std::size_t i = 0; i < index->items.size(); i += 2) {
        const PdfObject& first = index->items[i];
        const PdfObject& count = index->items[i + 1];
        if (!first.isInteger() || !count.isInteger() || first.integer < 0 || count.integer < 0 ||
            first.integer + count.integer > std::numeric_limits<int>::max()) {
          problem = "a cross-reference stream with an /Index that cannot be";
          return false;
        }
        ranges.emplace_back(first.integer, count.integer);
      }
    } else {
      ranges.emplace_back(0, size->integer);
    }
    std::size_t at = 0;
    // Reads the next big-endian field and advances `at`, so the three fields must be read in
    // order. With /W [1 2 1], the bytes 01 01 2C 00 give type 1, offset 300 and generation 0. A
    // field of width 0 takes no bytes and yields the fallback, which makes an omitted type 1. A
    // value above the signed 64-bit range becomes -1.
    auto field = [&](int i, std::int64_t fallback) {
      if (widths[i] == 0) return fallback;
      std::uint64_t value = 0;
      for (std::int64_t k = 0; k < widths[i]; ++k) {
        value = (value << 8) | static_cast<unsigned char>(data.data[at++]);
      }
      return value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                 ? std::int64_t{-1}
                 : static_cast<std::int64_t>(value);
    };
    for (const auto& [first, count] : ranges) {
      for (std::int64_t i = 0; i < count; ++i) {
        // Checked before each row, so `at` never passes the end and the subtraction cannot wrap.
        if (data.data.size() - at < static_cast<std::size_t>(row)) {
          problem = "a cross-reference stream shorter than its entries";
          return false;
        }
        const std::int64_t type = field(0, 1);
        const std::int64_t second = field(1, 0);
        const std::int64_t third = field(2, 0);
        XrefEntry entry;
        if (type == 0) {
          entry.type = XrefEntry::Type::kFree;
        } else if (type == 1 && second >= 0 && third <= std::numeric_limits<int>::max()) {
          entry.type = XrefEntry::Type::kInFile;
          entry.offset = second;
          entry.generation = static_cast<int>(third);
        } else if (type == 2 && second >= 0 && second <= std::numeric_limits<int>::max() &&
                   third <= std::numeric_limits<int>::max()) {
          entry.type = XrefEntry::Type::kCompressed;
          entry.offset = second;
          entry.generation = static_cast<int>(third);
        } else {
          // All three fields are already consumed, so the next row stays aligned and only this
          // object number goes without an entry.
          continue;  // a type no reader knows stands for no object
        }
        entries.emplace(static_cast<int>(first + i), entry);
      }
    }
    // The outputs are set only on success. The dictionary is copied because `object` ends with
    // this call.
    dictionary = stream;
    end = object->end;
    objectNumber = object->number;
    return true;
  }

  std::string_view file_;
  // Bytes that the streams still to be read may decode to; it only shrinks during a walk.
  std::size_t decodeBudget_;
};

}  // namespace

XrefChain ReadXrefChain(std::string_view file, std::size_t maxDecoded) {
  return ChainReader(file, maxDecoded).Read();
}

// A plain text search that ignores the chain, so markers inside streams count too. Positions leave
// out the line end that `XrefSection::end` includes: for "%%EOF" and LF starting at 100, this
// gives 105 and a marked section ends at 106.
std::vector<std::size_t> FindEofMarkers(std::string_view file) {
  std::vector<std::size_t> markers;
  for (std::size_t at = file.find(kEof); at != std::string_view::npos;
       at = file.find(kEof, at + kEof.size())) {
    markers.push_back(at + kEof.size());
  }
  return markers;
}
