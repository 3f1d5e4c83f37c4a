#include "verify/pdf/xref_chain.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <unordered_map>

#include "verify/pdf/object_scan.h"
#include "verify/pdf/pdf_stream_decode.h"

namespace {

constexpr std::string_view kStartXref = "startxref";
constexpr std::string_view kEof = "%%EOF";
// qpdf looks for "startxref" in the last 1,024 bytes and 30 more for the keyword itself; a file
// whose "startxref" stands further from its end has its table rebuilt. poppler looks in the
// last 1,024 bytes alone, less the keyword's own room: one that stands between the two is read
// by qpdf from its chain and rebuilt by poppler.
constexpr std::size_t kStartxrefWindow = 1054;
constexpr std::size_t kPopplerStartxrefReach = 1000;
constexpr std::size_t kHeaderWindow = 1024;
// The widest field of a cross-reference stream entry: offsets beyond 2^63 mean nothing.
constexpr std::int64_t kMostFieldBytes = 8;

using Kind = XrefAmbiguity::Kind;

bool IsWhite(char c) {
  return IsPdfSpace(static_cast<unsigned char>(c));
}

// An offset as written (counted from the header) as an offset in the file. One that no file
// can reach stays past every file rather than wrapping around.
std::int64_t InFile(std::int64_t written, std::int64_t header) {
  return written > std::numeric_limits<std::int64_t>::max() - header
             ? std::numeric_limits<std::int64_t>::max()
             : written + header;
}

// The "startxref" the chain starts from, as qpdf finds it: the last one in the file's last
// 1,054 bytes that an integer follows.
struct StartXref {
  bool found = false;
  std::int64_t offset = 0;  // as written (counted from the header)
  bool comment = false;     // a comment stands between the keyword and the offset
  bool far = false;         // further from the end than poppler looks
};

StartXref FindStartXref(std::string_view file, std::size_t header) {
  StartXref start;
  const std::size_t from =
      std::max(header, file.size() > kStartxrefWindow ? file.size() - kStartxrefWindow : 0);
  std::size_t at = file.size();
  while (at > from) {
    at = file.rfind(kStartXref, at - 1);
    if (at == std::string_view::npos || at < from) break;
    std::size_t look = at + kStartXref.size();
    if (look < file.size() && !IsWhite(file[look]) && file[look] != '%') continue;
    std::size_t blank = look;
    while (blank < file.size() && IsWhite(file[blank])) ++blank;
    const std::optional<std::int64_t> offset = ReadPdfUnsigned(file, look);
    if (!offset) continue;
    start.found = true;
    start.offset = *offset;
    start.comment = blank < file.size() && file[blank] == '%';
    start.far = file.size() - at > kPopplerStartxrefReach;
    break;
  }
  return start;
}

// After a section: "startxref <offset> %%EOF" and its end of line. Sets the section's end and
// whether it is marked so.
void FindRevisionEnd(std::string_view file, std::int64_t header, XrefSection& section) {
  std::size_t at = section.sectionEnd;
  section.end = at;
  section.marked = false;
  while (at < file.size() && IsWhite(file[at])) ++at;
  if (file.substr(at, kStartXref.size()) != kStartXref) return;
  at += kStartXref.size();
  const std::optional<std::int64_t> named = ReadPdfUnsigned(file, at);
  if (!named) return;
  section.end = at;
  while (at < file.size() && IsWhite(file[at])) ++at;
  if (file.substr(at, kEof.size()) != kEof) return;
  if (InFile(*named, header) != section.offset) {
    section.namesOther = InFile(*named, header);
    section.otherEnd = EndOfEofLine(file, at + kEof.size());
    return;
  }
  section.end = EndOfEofLine(file, at + kEof.size());
  section.marked = true;
}

// Entries as a section's table or stream lists them, in the order written, before they are
// made one per number: the objects in use one by one, the free numbers as runs (a stream of a
// few bytes can free millions of numbers).
struct Listed {
  int number;
  XrefEntry entry;
};

struct Listing {
  std::vector<Listed> inUse;
  std::vector<std::pair<int, int>> freed;  // runs [first, last]

  void Free(int number) {
    if (!freed.empty() && freed.back().second != std::numeric_limits<int>::max() &&
        freed.back().second + 1 == number) {
      freed.back().second = number;
    } else {
      freed.emplace_back(number, number);
    }
  }
};

bool SameEntry(const XrefEntry& a, const XrefEntry& b) {
  return a.type == b.type && a.offset == b.offset && a.generation == b.generation;
}

class ChainReader {
 public:
  ChainReader(std::string_view file, const XrefReadLimits& limits)
      : file_(file), limits_(limits), decodeBudget_(limits.maxDecoded) {}

  XrefChain Read() {
    chain_.headerOffset = PdfHeaderOffset(file_);
    header_ = chain_.headerOffset;
    const StartXref start = FindStartXref(file_, static_cast<std::size_t>(header_));
    std::vector<XrefSection> newestFirst;
    if (start.comment) Note(Kind::kStartxrefComment, 0, 0);
    if (start.found && start.far) Note(Kind::kStartxrefFar, 0, 0);
    if (!start.found || start.offset == 0) {
      Rebuild(newestFirst);
      return Finish(std::move(newestFirst));
    }
    std::int64_t offset = InFile(start.offset, header_);
    std::set<std::int64_t> seen;
    for (;;) {
      if (!seen.insert(offset).second) {
        // A loop: qpdf rebuilds the table, as for a section it cannot read.
        Rebuild(newestFirst);
        break;
      }
      XrefSection section;
      const int index = static_cast<int>(newestFirst.size());
      if (!ReadSection(offset, section, index)) {
        if (problem_.empty()) Rebuild(newestFirst);
        break;
      }
      FindRevisionEnd(file_, header_, section);
      const PdfObject* prev = section.trailer.FindSet("Prev");
      newestFirst.push_back(std::move(section));
      if (!prev) break;
      if (!prev->isInteger() || prev->integer < 0) {
        Rebuild(newestFirst);
        break;
      }
      if (prev->integer == 0) {
        // qpdf ends the chain at a /Prev of 0, other readers rebuild the table: the bytes
        // before stand for a revision of their own only if they are plain.
        Note(Kind::kPrevZero, index, 0);
        Rebuild(newestFirst);
        break;
      }
      offset = InFile(prev->integer, header_);
    }
    return Finish(std::move(newestFirst));
  }

 private:
  void Note(Kind kind, int newestIndex, int object) {
    ambiguities_.push_back({kind, newestIndex, object});
  }

  XrefChain Finish(std::vector<XrefSection> newestFirst) {
    const int count = static_cast<int>(newestFirst.size());
    std::reverse(newestFirst.begin(), newestFirst.end());
    chain_.sections = std::move(newestFirst);
    chain_.problem = problem_;
    if (chain_.problem.empty() && chain_.sections.empty()) {
      chain_.problem = "no cross-reference section";
    }
    // Recorded newest first; the chain counts its sections oldest first.
    for (XrefAmbiguity& ambiguity : ambiguities_) {
      ambiguity.section = count - 1 - ambiguity.section;
    }
    chain_.ambiguities = std::move(ambiguities_);
    return std::move(chain_);
  }

  // Where the bytes of the revision a section ends begin, as far as its entries tell: before
  // its first object written in the file, and before the section itself.
  static std::size_t RevisionStart(const XrefSection& section) {
    std::int64_t start = section.offset;
    for (const auto& [number, entry] : section.entries) {
      if (entry.type == XrefEntry::Type::kInFile && entry.offset >= 0) {
        start = std::min(start, entry.offset);
      }
    }
    return static_cast<std::size_t>(std::max<std::int64_t>(start, 0));
  }

  // The section before the oldest one read could not be read (or the file names none): the
  // bytes before them are read as readers rebuild a table, by a scan for "N G obj". They make
  // one revision when no object is defined twice among them; else which object belongs to
  // which revision cannot be told, and the chain is not complete.
  void Rebuild(std::vector<XrefSection>& newestFirst) {
    const std::size_t end = newestFirst.empty() ? file_.size() : RevisionStart(newestFirst.back());
    const ObjectScan scan = ScanObjectHeaders(file_, 0, end);
    if (scan.objects.empty()) {
      if (newestFirst.empty()) problem_ = "no cross-reference section, and no objects";
      return;
    }
    XrefSection section;
    section.rebuilt = true;
    std::unordered_map<int, std::size_t> at;
    for (const ScannedObject& object : scan.objects) {
      XrefEntry entry;
      entry.type = XrefEntry::Type::kInFile;
      entry.offset = static_cast<std::int64_t>(object.offset);
      entry.generation = object.generation;
      if (!at.emplace(object.number, section.entries.size()).second) {
        problem_ =
            "a cross-reference section that cannot be read, before revisions that a scan "
            "cannot tell apart";
        return;
      }
      section.entries.emplace_back(object.number, entry);
    }
    if (section.entries.size() > limits_.maxEntries - std::min(limits_.maxEntries, entries_)) {
      problem_ = "more objects than the file can hold";
      return;
    }
    entries_ += section.entries.size();
    std::sort(section.entries.begin(), section.entries.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    // Its trailer: the first that a "trailer" line holds, as qpdf takes it, else the dictionary
    // of the last cross-reference stream among the objects.
    for (const std::size_t keyword : scan.trailers) {
      std::size_t look = keyword;
      ReadPdfKeyword(file_, look, "trailer");
      std::optional<PdfObject> trailer = ParsePdfValue(file_, look);
      if (trailer && trailer->isDictionary()) {
        section.trailer = std::move(*trailer);
        break;
      }
    }
    if (!section.trailer.isDictionary()) {
      for (auto object = scan.objects.rbegin(); object != scan.objects.rend(); ++object) {
        std::optional<IndirectObject> read = ParseIndirectObject(file_, object->offset);
        const PdfObject* type = read ? read->value.Find("Type") : nullptr;
        if (read && read->value.isStream && type && type->isName("XRef")) {
          section.trailer = std::move(read->value);
          break;
        }
      }
    }
    if (!section.trailer.isDictionary()) section.trailer.kind = PdfObject::Kind::kDictionary;
    // The revision ends after the last "%%EOF" line among its bytes, or where they end.
    section.sectionEnd = end;
    section.end = end;
    const std::size_t marker = file_.substr(0, end).rfind(kEof);
    if (marker != std::string_view::npos) {
      section.end = std::min(EndOfEofLine(file_, marker + kEof.size()), end);
      section.marked = true;
    }
    section.offset = static_cast<std::int64_t>(section.end);
    newestFirst.push_back(std::move(section));
  }

  bool ReadSection(std::int64_t offset, XrefSection& section, int index) {
    if (offset < 0 || static_cast<std::uint64_t>(offset) >= file_.size()) return false;
    section.offset = offset;
    std::size_t at = static_cast<std::size_t>(offset);
    // qpdf skips white space before "xref", which must be followed by white space.
    while (at < file_.size() && IsWhite(file_[at])) ++at;
    Listing listed;
    if (file_.compare(at, 4, "xref") == 0 && at + 4 < file_.size() && IsWhite(file_[at + 4])) {
      at += 4;
      if (!ReadTable(at, listed, section, index)) return false;
      // A hybrid file: the stream's entries add to the table's (the table's own win; readers
      // that key objects by number and generation take both, so a difference is noted).
      if (const PdfObject* stream = section.trailer.FindSet("XRefStm")) {
        Listing more;
        PdfObject dictionary;
        std::size_t end = 0;
        if (!stream->isInteger() || !ReadStream(InFile(stream->integer, header_), more, dictionary,
                                                end, section.hybridStream, index)) {
          return false;
        }
        section.hybridStreamOffset = static_cast<std::size_t>(InFile(stream->integer, header_));
        section.hybridStreamEnd = end;
        Merge(listed, more, index);
      }
    } else {
      std::size_t end = 0;
      if (!ReadStream(offset, listed, section.trailer, end, section.streamObject, index)) {
        return false;
      }
      section.isStream = true;
      section.sectionEnd = end;
    }
    return Keep(listed, section, index);
  }

  // Sorted runs [first, last] made apart (overlapping and touching runs joined).
  static std::vector<std::pair<int, int>> Joined(std::vector<std::pair<int, int>> runs) {
    std::sort(runs.begin(), runs.end());
    std::vector<std::pair<int, int>> out;
    for (const auto& run : runs) {
      if (!out.empty() && (out.back().second == std::numeric_limits<int>::max() ||
                           run.first <= out.back().second + 1)) {
        out.back().second = std::max(out.back().second, run.second);
      } else {
        out.push_back(run);
      }
    }
    return out;
  }

  static bool IsFreed(const std::vector<std::pair<int, int>>& runs, int number) {
    auto after = std::upper_bound(runs.begin(), runs.end(), std::make_pair(number, INT32_MAX));
    return after != runs.begin() && std::prev(after)->second >= number;
  }

  // A hybrid section's stream entries added to its table's: the table's stand; a number the
  // two list differently is noted.
  void Merge(Listing& table, const Listing& stream, int index) {
    std::unordered_map<int, XrefEntry> inTable;
    for (const Listed& item : table.inUse) inTable.emplace(item.number, item.entry);
    const std::vector<std::pair<int, int>> tableFreed = Joined(table.freed);
    const std::vector<std::pair<int, int>> streamFreed = Joined(stream.freed);
    for (const Listed& item : stream.inUse) {
      const auto found = inTable.find(item.number);
      if (found != inTable.end()) {
        if (!SameEntry(found->second, item.entry)) {
          Note(Kind::kTableAndStreamDiffer, index, item.number);
        }
      } else if (IsFreed(tableFreed, item.number)) {
        Note(Kind::kTableAndStreamDiffer, index, item.number);
      } else {
        table.inUse.push_back(item);
      }
    }
    for (const Listed& item : table.inUse) {
      if (IsFreed(streamFreed, item.number) && inTable.count(item.number)) {
        Note(Kind::kTableAndStreamDiffer, index, item.number);
      }
    }
    for (const auto& run : stream.freed) table.freed.push_back(run);
  }

  // Makes the entries listed one per number: the first written stands, as readers take it,
  // and a number listed again with another entry is noted. A number both freed and in use
  // stays in use, and is noted too.
  bool Keep(Listing& listed, XrefSection& section, int index) {
    std::vector<Listed>& inUse = listed.inUse;
    std::stable_sort(inUse.begin(), inUse.end(),
                     [](const Listed& a, const Listed& b) { return a.number < b.number; });
    const std::vector<std::pair<int, int>> freed = Joined(std::move(listed.freed));
    for (std::size_t i = 0; i < inUse.size();) {
      std::size_t j = i + 1;
      while (j < inUse.size() && inUse[j].number == inUse[i].number) {
        if (!SameEntry(inUse[j].entry, inUse[i].entry)) {
          Note(Kind::kEntryTwice, index, inUse[i].number);
        }
        ++j;
      }
      if (IsFreed(freed, inUse[i].number)) Note(Kind::kEntryTwice, index, inUse[i].number);
      section.entries.emplace_back(inUse[i].number, inUse[i].entry);
      i = j;
    }
    // The freed runs without the numbers in use.
    std::size_t k = 0;
    for (auto [first, last] : freed) {
      while (k < section.entries.size() && section.entries[k].first < first) ++k;
      while (first <= last) {
        if (k < section.entries.size() && section.entries[k].first <= last) {
          const int used = section.entries[k].first;
          if (used > first) section.freed.emplace_back(first, used - 1);
          if (used == std::numeric_limits<int>::max()) break;
          first = used + 1;
          ++k;
        } else {
          section.freed.emplace_back(first, last);
          break;
        }
      }
    }
    if (section.entries.size() > limits_.maxEntries - std::min(limits_.maxEntries, entries_)) {
      problem_ = "more objects than the file can hold";
      return false;
    }
    entries_ += section.entries.size();
    return true;
  }

  bool ReadTable(std::size_t& at, Listing& listed, XrefSection& section, int index) {
    for (;;) {
      if (ReadPdfKeyword(file_, at, "trailer")) break;
      const std::optional<std::int64_t> first = ReadPdfUnsigned(file_, at);
      const std::optional<std::int64_t> count = ReadPdfUnsigned(file_, at);
      // Each entry takes at least five bytes ("0 0 n"): a count beyond that is a lie.
      if (!first || !count || *first > std::numeric_limits<int>::max() ||
          *count > static_cast<std::int64_t>((file_.size() - at) / 5) ||
          *first + *count > std::numeric_limits<int>::max()) {
        return false;
      }
      for (std::int64_t i = 0; i < *count; ++i) {
        const std::optional<std::int64_t> value = ReadPdfUnsigned(file_, at);
        const std::optional<std::int64_t> generation = ReadPdfUnsigned(file_, at);
        std::size_t look = at;
        const bool inUse = ReadPdfKeyword(file_, look, "n");
        if (!value || !generation || *generation > std::numeric_limits<int>::max() ||
            (!inUse && !ReadPdfKeyword(file_, look, "f"))) {
          return false;
        }
        at = look;
        const int number = static_cast<int>(*first + i);
        if (!inUse) {
          listed.Free(number);
          continue;
        }
        XrefEntry entry;
        entry.type = XrefEntry::Type::kInFile;
        entry.offset = InFile(*value, header_);
        entry.generation = static_cast<int>(*generation);
        listed.inUse.push_back({number, entry});
      }
    }
    std::uint32_t oddities = 0;
    std::optional<PdfObject> trailer = ParsePdfValue(file_, at, {}, &oddities);
    if (!trailer || !trailer->isDictionary()) return false;
    if (oddities != 0) Note(Kind::kOddTrailer, index, 0);
    section.trailer = std::move(*trailer);
    section.sectionEnd = at;
    return true;
  }

  bool ReadStream(std::int64_t offset, Listing& listed, PdfObject& dictionary, std::size_t& end,
                  int& objectNumber, int index) {
    if (offset < 0 || static_cast<std::uint64_t>(offset) >= file_.size()) return false;
    std::optional<IndirectObject> object =
        ParseIndirectObject(file_, static_cast<std::size_t>(offset));
    if (!object || !object->value.isStream || !object->value.Find("Type") ||
        !object->value.Find("Type")->isName("XRef")) {
      return false;
    }
    const PdfObject& stream = object->value;
    if (stream.oddities != 0) Note(Kind::kOddTrailer, index, object->number);
    const PdfObject* w = stream.Find("W");
    const PdfObject* size = stream.Find("Size");
    if (!w || !w->isArray() || w->items.size() != 3 || !size || !size->isInteger() ||
        size->integer < 0 || size->integer > std::numeric_limits<int>::max()) {
      return false;
    }
    std::int64_t widths[3];
    std::int64_t row = 0;
    for (int i = 0; i < 3; ++i) {
      if (!w->items[i].isInteger() || w->items[i].integer < 0 ||
          w->items[i].integer > kMostFieldBytes) {
        return false;
      }
      widths[i] = w->items[i].integer;
      row += widths[i];
    }
    if (row == 0) return false;
    const DecodedStream data =
        DecodePdfStream(stream, file_.substr(stream.dataOffset, stream.dataLength), decodeBudget_);
    if (data.status != StreamDecodeStatus::kOk) return false;
    decodeBudget_ -= data.data.size();
    if (data.ragged) Note(Kind::kRaggedStream, index, object->number);

    std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
    if (const PdfObject* ranged = stream.FindSet("Index")) {
      if (!ranged->isArray() || ranged->items.size() % 2 != 0) return false;
      for (std::size_t i = 0; i < ranged->items.size(); i += 2) {
        const PdfObject& first = ranged->items[i];
        const PdfObject& count = ranged->items[i + 1];
        if (!first.isInteger() || !count.isInteger() || first.integer < 0 || count.integer < 0 ||
            first.integer + count.integer > std::numeric_limits<int>::max()) {
          return false;
        }
        ranges.emplace_back(first.integer, count.integer);
      }
    } else {
      ranges.emplace_back(0, size->integer);
    }
    std::size_t at = 0;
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
        if (data.data.size() - at < static_cast<std::size_t>(row)) return false;
        const std::int64_t type = field(0, 1);
        const std::int64_t second = field(1, 0);
        const std::int64_t third = field(2, 0);
        XrefEntry entry;
        if (type == 0) {
          entry.type = XrefEntry::Type::kFree;
        } else if (type == 1 && second >= 0 && third <= std::numeric_limits<int>::max() &&
                   second <= std::numeric_limits<std::int64_t>::max() - header_) {
          entry.type = XrefEntry::Type::kInFile;
          entry.offset = InFile(second, header_);
          entry.generation = static_cast<int>(third);
        } else if (type == 2 && second >= 0 && second <= std::numeric_limits<int>::max() &&
                   third <= std::numeric_limits<int>::max()) {
          entry.type = XrefEntry::Type::kCompressed;
          entry.offset = second;
          entry.generation = static_cast<int>(third);
        } else {
          continue;  // a type no reader knows stands for no object
        }
        const int number = static_cast<int>(first + i);
        if (entry.type == XrefEntry::Type::kFree) {
          listed.Free(number);
          continue;
        }
        listed.inUse.push_back({number, entry});
        if (++inUseListed_ > limits_.maxEntries) {
          problem_ = "more objects than the file can hold";
          return false;
        }
      }
    }
    dictionary = stream;
    end = object->end;
    objectNumber = object->number;
    return true;
  }

  std::string_view file_;
  const XrefReadLimits& limits_;
  std::size_t decodeBudget_;
  std::int64_t header_ = 0;
  std::size_t entries_ = 0;
  std::size_t inUseListed_ = 0;
  std::string problem_;
  std::vector<XrefAmbiguity> ambiguities_;
  XrefChain chain_;
};

}  // namespace

XrefChain ReadXrefChain(std::string_view file, const XrefReadLimits& limits) {
  return ChainReader(file, limits).Read();
}

std::vector<std::size_t> FindEofMarkers(std::string_view file) {
  std::vector<std::size_t> markers;
  for (std::size_t at = file.find(kEof); at != std::string_view::npos;
       at = file.find(kEof, at + kEof.size())) {
    markers.push_back(at + kEof.size());
  }
  return markers;
}

std::int64_t PdfHeaderOffset(std::string_view file) {
  const std::size_t at = file.substr(0, kHeaderWindow).find("%PDF-");
  return at == std::string_view::npos ? 0 : static_cast<std::int64_t>(at);
}

std::size_t EndOfEofLine(std::string_view file, std::size_t afterMarker) {
  std::size_t at = std::min(afterMarker, file.size());
  if (at < file.size() && file[at] == '\r') ++at;
  if (at < file.size() && file[at] == '\n') ++at;
  return at;
}
