#include "verify/content_signing/update_bytes.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string_view>

namespace {

using Kind = UpdateBytesFinding::Kind;

// How far from the offset an entry lists an object's header may end. Writers list the header's
// first byte; one that stands further (behind a long run of blanks or comments) is read by the
// readers, but a bound keeps an entry from costing more than a few bytes, and no writer needs it.
constexpr std::size_t kMostHeaderBytes = 256;
// Digits of a number shown in a finding; a longer one is shortened.
constexpr std::size_t kMostDigitsShown = 12;

bool IsDigit(unsigned char c) {
  return c >= '0' && c <= '9';
}

// White space between the tokens of "N G obj" as any reader's scan takes it: PDF's (mupdf), C's
// isspace (poppler) and JavaScript's \s over the file's bytes (pdf.js), which add VT and NBSP.
bool IsScanSpace(unsigned char c) {
  return IsPdfSpace(c) || c == 0x0B || c == 0xA0;
}

// A character of a JavaScript word (\w): a header right after one is no header to pdf.js, nor
// at the start of a line or token to poppler and mupdf.
bool IsWordCharacter(unsigned char c) {
  return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

std::string Shortened(std::string_view digits) {
  if (digits.size() <= kMostDigitsShown) return std::string(digits);
  return std::string(digits.substr(0, kMostDigitsShown)) + "\xE2\x80\xA6";  // "…"
}

// An "N G obj" as a reader that rebuilds the table finds it.
struct Header {
  std::size_t start = 0;     // N's first digit
  std::size_t afterObj = 0;  // just after "obj"
  int number = -1;           // -1: beyond int
  std::string text;
};

// Every "N G obj" in bytes [from, to), in file order: digits, blanks, digits, blanks and "obj",
// the first digit not after a word character. Whatever follows "obj" (poppler asks nothing of
// it), and wherever it stands. Each "obj" is looked back from once, and the look stops at the
// "obj" before it: one pass over the bytes.
class HeaderScan {
 public:
  HeaderScan(std::string_view bytes, std::size_t from, std::size_t to)
      : bytes_(bytes), from_(from), to_(to), searchAt_(from) {
    next_ = Find();
  }

  const Header* Peek() const { return next_ ? &*next_ : nullptr; }
  // The header that Peek gave; the one after it comes next.
  Header Pop() {
    Header header = std::move(*next_);
    next_ = Find();
    return header;
  }

 private:
  std::optional<Header> Find() {
    while (searchAt_ < to_) {
      const std::size_t keyword = bytes_.substr(0, to_).find("obj", searchAt_);
      if (keyword == std::string_view::npos) break;
      searchAt_ = keyword + 3;
      std::size_t at = keyword;
      auto back = [&](bool (*is)(unsigned char)) {
        const std::size_t end = at;
        while (at > from_ && is(static_cast<unsigned char>(bytes_[at - 1]))) --at;
        return end - at;
      };
      if (back(IsScanSpace) == 0) continue;
      const std::size_t generationEnd = at;
      if (back(IsDigit) == 0) continue;
      const std::size_t generationStart = at;
      if (back(IsScanSpace) == 0) continue;
      const std::size_t numberEnd = at;
      if (back(IsDigit) == 0) continue;
      if (at > 0 && IsWordCharacter(static_cast<unsigned char>(bytes_[at - 1]))) continue;
      const std::string_view digits = bytes_.substr(at, numberEnd - at);
      Header header;
      header.start = at;
      header.afterObj = keyword + 3;
      std::int64_t number = 0;
      for (const char digit : digits) {
        number = number * 10 + (digit - '0');
        if (number > std::numeric_limits<int>::max()) break;
      }
      header.number = number > std::numeric_limits<int>::max() ? -1 : static_cast<int>(number);
      header.text = Shortened(digits) + " " +
                    Shortened(bytes_.substr(generationStart, generationEnd - generationStart)) +
                    " obj";
      return header;
    }
    searchAt_ = to_;
    return std::nullopt;
  }

  std::string_view bytes_;
  std::size_t from_, to_, searchAt_;
  std::optional<Header> next_;
};

// An object stream the update lists, and where it stands.
struct Container {
  int number = 0;
  int section = 0;
  std::size_t start = 0, end = 0;
};

// What the update's sections account for: an object, the section, or what ends the revision.
struct Span {
  std::size_t start = 0, end = 0;
  int object = 0;  // the object that stands there (0: a table, or startxref and %%EOF)
};

class Explainer {
 public:
  Explainer(PdfRevisionReader& file, int revision, std::size_t most)
      : file_(file),
        bytes_(file.bytes()),
        revision_(revision),
        from_(file.revision(revision - 1).end),
        to_(file.revision(revision).end),
        most_(most) {}

  UpdateBytes Run() {
    if (to_ <= from_) return std::move(out_);
    ListWhatTheSectionsAccountFor();
    Walk();
    CheckObjectStreams();
    return std::move(out_);
  }

 private:
  void Add(Kind kind, int object, std::size_t from, std::size_t to, std::string header = {},
           int container = 0) {
    // The same finding again is counted where it was said, not said again.
    for (UpdateBytesFinding& named : out_.named) {
      if (named.kind == kind && named.object == object &&
          named.from == static_cast<std::int64_t>(from) &&
          named.to == static_cast<std::int64_t>(to) && named.header == header &&
          named.container == container) {
        ++named.times;
        return;
      }
    }
    if (out_.named.size() < most_) {
      out_.named.push_back({kind, object, static_cast<std::int64_t>(from),
                            static_cast<std::int64_t>(to), std::move(header), container});
    } else {
      ++out_.unnamed;
    }
  }

  // An object that stands at `offset` and ends at `end`: its header is its own.
  void Own(std::size_t offset, std::size_t end, int object) {
    std::size_t header = offset;
    SkipPdfSpace(bytes_.substr(0, std::min(bytes_.size(), offset + kMostHeaderBytes)), header);
    ownHeaders_.push_back(header);
    spans_.push_back({offset, std::max(offset, end), object});
  }

  void ListWhatTheSectionsAccountFor() {
    const PdfRevision& revision = file_.revision(revision_);
    bool zeroNamed = false;
    for (int s = revision.firstSection; s <= revision.lastSection; ++s) {
      const XrefSection& section = file_.chain().sections[static_cast<std::size_t>(s)];
      if (section.rebuilt) continue;  // a table made from a scan lists nothing of its own
      const auto offset = static_cast<std::size_t>(section.offset);
      if (section.isStream) {
        Own(offset, section.sectionEnd, section.streamObject);
      } else {
        spans_.push_back({offset, section.sectionEnd, 0});
        if (section.hybridStream > 0) {
          Own(section.hybridStreamOffset, section.hybridStreamEnd, section.hybridStream);
        }
      }
      spans_.push_back({section.sectionEnd, section.end, 0});  // startxref and %%EOF
      for (const auto& [number, entry] : section.entries) {
        if (number == 0) {
          // Object 0 heads the list of free objects; pdf.js rebuilds the table of a file whose
          // section lists it in use.
          if (!zeroNamed) Add(Kind::kObjectZeroInUse, 0, offset, offset);
          zeroNamed = true;
          continue;
        }
        if (entry.type != XrefEntry::Type::kInFile) continue;
        ListEntry(s, number, entry);
      }
    }
  }

  // An entry for an object in the file must lead to that object's header (pdf.js rebuilds the
  // table where it does not); the object, when it stands in the update, accounts for its bytes.
  void ListEntry(int section, int number, const XrefEntry& entry) {
    const std::int64_t offset = entry.offset;
    std::optional<ObjectHeader> header;
    if (offset >= 0 && static_cast<std::uint64_t>(offset) < bytes_.size()) {
      const auto at = static_cast<std::size_t>(offset);
      header =
          ReadObjectHeader(bytes_.substr(0, std::min(bytes_.size(), at + kMostHeaderBytes)), at);
    }
    if (!header || header->number != number || header->generation != entry.generation) {
      const auto at = static_cast<std::size_t>(std::max<std::int64_t>(offset, 0));
      Add(Kind::kMisplacedEntry, number, at, at);
      return;
    }
    const auto at = static_cast<std::size_t>(offset);
    if (at < from_ || at >= to_) return;  // an object of an earlier revision listed again
    const PdfObject* object = file_.ObjectOfSection(number, section);
    const std::optional<std::size_t> end = file_.ObjectEndOfSection(number, section);
    // An object that cannot be read accounts for its header alone.
    Own(at, end ? *end : header->valueStart, number);
    const PdfObject* type = object && object->isStream ? object->FindSet("Type") : nullptr;
    if (type && type->isName("ObjStm") && end) {
      containers_.push_back({number, section, at, std::min(*end, to_)});
    }
  }

  // Whether the update lists object `number` at index `index` of object stream `container`.
  bool ListedIn(int number, int container, std::size_t index) const {
    const PdfRevision& revision = file_.revision(revision_);
    for (int s = revision.firstSection; s <= revision.lastSection; ++s) {
      const auto& entries = file_.SectionEntries(s);
      const auto found = std::lower_bound(
          entries.begin(), entries.end(), number,
          [](const std::pair<int, XrefEntry>& entry, int n) { return entry.first < n; });
      if (found == entries.end() || found->first != number) continue;
      const XrefEntry& entry = found->second;
      return entry.type == XrefEntry::Type::kCompressed && entry.offset == container &&
             static_cast<std::size_t>(entry.generation) == index;
    }
    return false;
  }

  // Every object an object stream of the update holds must be listed there: mupdf's repair
  // reads every object of every object stream it finds, the last one written of each number
  // winning.
  void CheckObjectStreams() {
    for (const Container& container : containers_) {
      const PdfObject* stream = file_.ObjectOfSection(container.number, container.section);
      const std::string* data = stream ? file_.StreamData(*stream) : nullptr;
      if (!data) continue;  // data no reader can decode hold no object for any of them
      const std::optional<ObjectStreamIndex> index = ReadObjectStreamIndex(*stream, *data);
      if (!index) continue;
      for (std::size_t i = 0; i < index->objects.size(); ++i) {
        const int number = index->objects[i].first;
        if (ListedIn(number, container.number, i)) continue;
        Add(Kind::kUnlistedInStream, number, container.start, container.end, {}, container.number);
      }
    }
  }

  void Walk() {
    std::sort(spans_.begin(), spans_.end(), [](const Span& a, const Span& b) {
      return a.start != b.start ? a.start < b.start : a.end > b.end;
    });
    std::sort(ownHeaders_.begin(), ownHeaders_.end());
    HeaderScan headers(bytes_, from_, to_);
    std::size_t at = from_;
    std::size_t lastStart = std::numeric_limits<std::size_t>::max();
    for (Span span : spans_) {
      // A section before the update's own bytes is an update out of order, which the check of
      // the "%%EOF" markers names.
      span.start = std::max(span.start, from_);
      span.end = std::min(span.end, to_);
      if (span.start >= span.end) continue;
      // A cross-reference stream listed by itself, or a hybrid's stream listed by its table:
      // one object, accounted for once.
      if (span.start == lastStart) continue;
      lastStart = span.start;
      if (span.start < at) {
        Add(Kind::kOverlap, span.object, span.start, std::min(span.end, at));
      } else {
        Gap(headers, at, span.start);
      }
      Inside(headers, span.end);
      at = std::max(at, span.end);
    }
    Gap(headers, at, to_);
  }

  // Where a reader that rebuilds the table ends the object whose header it found: at the next
  // "endobj", or where the next header begins (pdf.js), or at `limit`.
  std::size_t ExtentOf(const Header& header, const HeaderScan& headers, std::size_t limit) {
    if (endobj_ != std::string_view::npos && endobj_ < header.afterObj) {
      endobj_ = bytes_.substr(0, to_).find("endobj", header.afterObj);
    }
    std::size_t end = limit;
    if (endobj_ != std::string_view::npos) end = std::min(end, endobj_ + 6);
    if (const Header* next = headers.Peek()) end = std::min(end, next->start);
    return std::max(end, std::min(header.afterObj, limit));
  }

  // Names the next header as an object no section lists; where a rebuilding reader ends it.
  std::size_t Unlisted(HeaderScan& headers, std::size_t limit) {
    const Header header = headers.Pop();
    const std::size_t end = ExtentOf(header, headers, limit);
    Add(Kind::kUnlistedObject, header.number, header.start, end, header.text);
    return end;
  }

  bool IsOwn(std::size_t start) const {
    return std::binary_search(ownHeaders_.begin(), ownHeaders_.end(), start);
  }

  // Headers inside what the sections account for, up to `limit`: each one not the listed
  // object's own is an object a rebuilding reader finds there.
  void Inside(HeaderScan& headers, std::size_t limit) {
    while (const Header* header = headers.Peek()) {
      if (header->start >= limit) break;
      if (IsOwn(header->start)) {
        headers.Pop();
      } else {
        Unlisted(headers, limit);
      }
    }
  }

  // Bytes [from, to) that nothing listed accounts for: blanks and comments only.
  void Gap(HeaderScan& headers, std::size_t from, std::size_t to) {
    std::size_t at = from;
    while (at < to) {
      // A header written inside the comment just passed over, which ends there.
      while (const Header* header = headers.Peek()) {
        if (header->start >= at) break;
        Unlisted(headers, at);
      }
      const auto c = static_cast<unsigned char>(bytes_[at]);
      if (IsPdfSpace(c)) {
        ++at;
        continue;
      }
      if (c == '%') {
        while (at < to && bytes_[at] != '\r' && bytes_[at] != '\n') ++at;
        continue;
      }
      const Header* next = headers.Peek();
      if (next && next->start == at) {
        // A rebuilding reader goes on after the object it found.
        at = Unlisted(headers, to);
        continue;
      }
      const std::size_t stop = next && next->start < to ? next->start : to;
      std::size_t last = stop;
      while (last > at && IsPdfSpace(static_cast<unsigned char>(bytes_[last - 1]))) --last;
      Add(Kind::kUnexplained, 0, at, last);
      at = stop;
    }
    Inside(headers, to);
  }

  PdfRevisionReader& file_;
  std::string_view bytes_;
  int revision_;
  std::size_t from_, to_, most_;
  std::vector<Span> spans_;
  std::vector<std::size_t> ownHeaders_;
  std::vector<Container> containers_;
  std::size_t endobj_ = 0;  // the next "endobj" looked for, npos when none is left
  UpdateBytes out_;
};

}  // namespace

UpdateBytes ExplainUpdateBytes(PdfRevisionReader& file, int revision, std::size_t most) {
  if (!file.complete() || revision < 2 || revision > file.revisions()) return {};
  return Explainer(file, revision, most).Run();
}
