/*
 * Reads PDF syntax from raw bytes into PdfObject trees and compares such trees by meaning.
 * ReadPdfUnsigned, ReadPdfKeyword and ParsePdfValue move the caller's position only when they
 * succeed, so a caller can try one reading and fall back to another. ParseIndirectObject builds on
 * them: header, value, then the extent of a stream's data. Some constructs that readers treat
 * differently are accepted and flagged with oddity bits. SameValue and CanonicalText both take
 * dictionaries through SortedEntries, so the order of keys and entries with a null value make no
 * difference to them.
 */
#include "verify/pdf/pdf_object.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "verify/text_convert.h"

namespace {

bool IsDelimiter(unsigned char c) {
  return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' ||
         c == '}' || c == '/' || c == '%';
}

// Bytes of 0x80 and above count as regular too, so a name may hold them unescaped.
bool IsRegular(unsigned char c) {
  return !IsPdfSpace(c) && !IsDelimiter(c);
}

int HexValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The regular characters of a token starting at `at`.
std::string_view RegularRun(std::string_view bytes, std::size_t at) {
  // `at` may equal the size, which gives an empty run, but must not pass it, since substr throws
  // then.
  std::size_t end = at;
  while (end < bytes.size() && IsRegular(static_cast<unsigned char>(bytes[end]))) ++end;
  return bytes.substr(at, end - at);
}

// A number token: an optional sign, digits with at most one period.
std::optional<PdfObject> NumberOf(std::string_view token) {
  if (token.empty()) return std::nullopt;
  std::size_t i = 0;
  if (token[0] == '+' || token[0] == '-') i = 1;
  bool digits = false, period = false;
  for (std::size_t k = i; k < token.size(); ++k) {
    if (token[k] >= '0' && token[k] <= '9') {
      digits = true;
    } else if (token[k] == '.' && !period) {
      period = true;
    } else {
      // A second period or a sign inside the token ends here, so "1.2.3" and "4-5" are no numbers.
      return std::nullopt;
    }
  }
  if (!digits) return std::nullopt;
  PdfObject out;
  // from_chars takes a leading '-' but no '+', so a '+' is stepped over.
  const char* first = token.data() + (token[0] == '+' ? 1 : 0);
  const char* last = token.data() + token.size();
  if (!period) {
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(first, last, value);
    if (ec == std::errc() && end == last) {
      out.kind = PdfObject::Kind::kInteger;
      out.integer = value;
      // Filled for an integer too, so that SameValue can compare an integer with a real by `real`
      // alone.
      out.real = static_cast<double>(value);
      return out;
    }
  }
  // A real, or an integer too long for 64 bits (read as a real, as readers commonly do).
  // from_chars wants a digit before the period: "-.5" reads as "-0.5".
  double value = 0;
  std::string plain;
  const char* from = first;
  if (from < last && *from == '-') {
    plain += '-';
    ++from;
  }
  if (from < last && *from == '.') plain += '0';
  plain.append(from, static_cast<std::size_t>(last - from));
  auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  if (ec != std::errc() && ec != std::errc::result_out_of_range) return std::nullopt;
  (void)end;
  out.kind = PdfObject::Kind::kReal;
  out.real = value;
  return out;
}

// A recursive descent reader of one value. `at_` refers to the caller's variable and advances as
// bytes are consumed, even when the parse then fails, which is why ParsePdfValue passes in a copy.
// Each private method expects `at_` on its opening character, and a nullopt from a nested value
// fails the whole parse.
class Parser {
 public:
  Parser(std::string_view bytes, std::size_t& at, const PdfParseLimits& limits)
      : bytes_(bytes), at_(at), limits_(limits) {}

  // PdfOddity bits of what was read so far.
  std::uint32_t oddities() const { return oddities_; }

  std::optional<PdfObject> Value(std::size_t depth) {
    // Bounds the recursion. The outermost value has depth 0, so with a maxDepth of 2 "[[[1]]]"
    // fails: its 1 would be read at depth 3.
    if (depth > limits_.maxDepth) return std::nullopt;
    SkipPdfSpace(bytes_, at_);
    if (at_ >= bytes_.size()) return std::nullopt;
    const unsigned char c = static_cast<unsigned char>(bytes_[at_]);
    if (c == '/') return Name();
    if (c == '(') return LiteralString();
    if (c == '<') {
      if (at_ + 1 < bytes_.size() && bytes_[at_ + 1] == '<') return Dictionary(depth);
      return HexString();
    }
    if (c == '[') return Array(depth);
    // A closing delimiter or a brace begins no value. Array and Dictionary look for their own end
    // before they call Value, so "<< /A >>", a key without a value, fails here.
    if (IsDelimiter(c)) return std::nullopt;
    const std::string_view token = RegularRun(bytes_, at_);
    if (token == "true" || token == "false") {
      at_ += token.size();
      PdfObject out;
      out.kind = PdfObject::Kind::kBoolean;
      out.boolean = token == "true";
      return out;
    }
    if (token == "null") {
      at_ += token.size();
      return PdfObject{};
    }
    std::optional<PdfObject> number = NumberOf(token);
    if (!number) return std::nullopt;
    at_ += token.size();
    // Object numbers are kept as int, so a negative or larger integer can't start a reference and
    // stays a plain number.
    if (number->kind == PdfObject::Kind::kInteger && number->integer >= 0 &&
        number->integer <= std::numeric_limits<int>::max()) {
      // "N G R" is a reference; anything else after an integer belongs to the caller.
      std::size_t look = at_;
      const std::optional<std::int64_t> generation = ReadPdfUnsigned(bytes_, look);
      if (generation && *generation <= std::numeric_limits<int>::max() &&
          ReadPdfKeyword(bytes_, look, "R")) {
        // Taken over only once the "R" is found. In "[1 2 3]" the 1 is followed by a number but no
        // "R", so `at_` stays right after the 1 and the array reads the 2 as its next item.
        at_ = look;
        return PdfObject::Reference(static_cast<int>(number->integer),
                                    static_cast<int>(*generation));
      }
    }
    return number;
  }

 private:
  std::optional<PdfObject> Name() {
    ++at_;  // '/'
    const std::string_view raw = RegularRun(bytes_, at_);
    at_ += raw.size();
    PdfObject out;
    out.kind = PdfObject::Kind::kName;
    out.text.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
      // Both digits must lie within the token: "/A#20B" gives "A B", while the '#' of "/A#2" is
      // kept as it stands.
      if (raw[i] == '#' && i + 2 < raw.size()) {
        const int high = HexValue(static_cast<unsigned char>(raw[i + 1]));
        const int low = HexValue(static_cast<unsigned char>(raw[i + 2]));
        if (high >= 0 && low >= 0) {
          // Some readers end a name at #00, so that "/Root#00" is a second /Root to them.
          if (high == 0 && low == 0) oddities_ |= kOddNulInName;
          out.text += static_cast<char>(high * 16 + low);
          i += 2;
          continue;
        }
      }
      out.text += raw[i];
    }
    return out;
  }

  std::optional<PdfObject> LiteralString() {
    ++at_;  // '('
    PdfObject out;
    out.kind = PdfObject::Kind::kString;
    // Counts the parentheses not yet closed. Inner ones change the count and then fall through to
    // the append at the end of the loop, so "(a (b) c)" gives "a (b) c"; only the one that brings
    // the count to 0 is left out.
    int open = 1;
    while (at_ < bytes_.size()) {
      const char c = bytes_[at_++];
      if (c == '(') {
        ++open;
      } else if (c == ')') {
        if (--open == 0) return out;
      } else if (c == '\\') {
        // A backslash as the last byte leaves the string unclosed, which fails like any other
        // missing ')'.
        if (at_ >= bytes_.size()) return std::nullopt;
        const char e = bytes_[at_++];
        switch (e) {
          case 'n':
            out.text += '\n';
            continue;
          case 'r':
            out.text += '\r';
            continue;
          case 't':
            out.text += '\t';
            continue;
          case 'b':
            out.text += '\b';
            continue;
          case 'f':
            out.text += '\f';
            continue;
          case '\r':  // a line continued: the break is no part of the string
            if (at_ < bytes_.size() && bytes_[at_] == '\n') ++at_;
            continue;
          case '\n':
            continue;
          default:
            break;
        }
        if (e >= '0' && e <= '7') {
          int value = e - '0';
          // Takes at most two more octal digits, so "\0053" is the byte 5 followed by the
          // character '3'.
          for (int k = 0; k < 2 && at_ < bytes_.size() && bytes_[at_] >= '0' && bytes_[at_] <= '7';
               ++k) {
            value = value * 8 + (bytes_[at_++] - '0');
          }
          // Three digits can exceed a byte, and the high bit is dropped: "\501" is 321, or 0x141,
          // and gives 0x41, an 'A'.
          out.text += static_cast<char>(value & 0xFF);
          continue;
        }
        out.text += e;  // \( \) \\ and an unknown escape stand for the character itself
        continue;
      } else if (c == '\r') {
        // An end of line inside a string reads as one line feed, however it was written.
        if (at_ < bytes_.size() && bytes_[at_] == '\n') ++at_;
        out.text += '\n';
        continue;
      }
      out.text += c;
    }
    return std::nullopt;
  }

  std::optional<PdfObject> HexString() {
    ++at_;  // '<'
    PdfObject out;
    out.kind = PdfObject::Kind::kString;
    // The first digit of a pair while it waits for the second, or -1 when none is waiting.
    int high = -1;
    while (at_ < bytes_.size()) {
      const unsigned char c = static_cast<unsigned char>(bytes_[at_++]);
      if (c == '>') {
        // A last digit without a partner counts as followed by 0: "<414>" gives the bytes 0x41 and
        // 0x40.
        if (high >= 0) out.text += static_cast<char>(high * 16);
        return out;
      }
      // Only white space may stand between digits. A '%' starts no comment here and fails as a
      // character that is no digit.
      if (IsPdfSpace(c)) continue;
      const int digit = HexValue(c);
      if (digit < 0) return std::nullopt;
      if (high < 0) {
        high = digit;
      } else {
        out.text += static_cast<char>(high * 16 + digit);
        high = -1;
      }
    }
    return std::nullopt;
  }

  std::optional<PdfObject> Array(std::size_t depth) {
    ++at_;  // '['
    PdfObject out;
    out.kind = PdfObject::Kind::kArray;
    for (;;) {
      // Skipped here and not left to Value, so that the ']' of "[1 ]" is seen as the end; Value
      // would refuse it.
      SkipPdfSpace(bytes_, at_);
      if (at_ >= bytes_.size()) return std::nullopt;
      if (bytes_[at_] == ']') {
        ++at_;
        return out;
      }
      std::optional<PdfObject> item = Value(depth + 1);
      if (!item) return std::nullopt;
      out.items.push_back(std::move(*item));
    }
  }

  std::optional<PdfObject> Dictionary(std::size_t depth) {
    at_ += 2;  // "<<"
    PdfObject out;
    out.kind = PdfObject::Kind::kDictionary;
    // Maps a key to its place in `keys` and `items`, which grow together and share positions. Keys
    // are compared after their # escapes are read, so "/A#42" and "/AB" are one key.
    std::unordered_map<std::string, std::size_t> index;
    for (;;) {
      SkipPdfSpace(bytes_, at_);
      if (at_ >= bytes_.size()) return std::nullopt;
      if (bytes_[at_] == '>') {
        // A single '>' closes nothing here, so the dictionary fails.
        if (at_ + 1 >= bytes_.size() || bytes_[at_ + 1] != '>') return std::nullopt;
        at_ += 2;
        return out;
      }
      if (bytes_[at_] != '/') return std::nullopt;
      std::optional<PdfObject> key = Name();
      std::optional<PdfObject> value = Value(depth + 1);
      if (!key || !value) return std::nullopt;
      // A key written twice keeps its place; a dictionary of many keys costs no more per key.
      // Readers keep different values of a key written twice (the first, the last, or the one
      // a sort puts first), so two values that differ make the dictionary ambiguous.
      const auto [at, added] = index.emplace(key->text, out.keys.size());
      if (!added) {
        // The last value wins, and the comparison must come before the move that overwrites the
        // earlier one. Values such as 1 and 1.0 are the same to SameValue and set no bit.
        if (!SameValue(out.items[at->second], *value)) oddities_ |= kOddDuplicateKey;
        out.items[at->second] = std::move(*value);
      } else {
        out.keys.push_back(std::move(key->text));
        out.items.push_back(std::move(*value));
      }
    }
  }

  std::string_view bytes_;
  std::size_t& at_;
  const PdfParseLimits& limits_;
  std::uint32_t oddities_ = 0;
};

// The first "endstream" at or after `from`, or npos.
std::size_t FindEndstream(std::string_view bytes, std::size_t from) {
  return bytes.find("endstream", from);
}

}  // namespace

// Reads the pairs of object number and offset that stand in `data` before /First. The offsets are
// returned as written, without /First added to them. /N and /First must be direct integers, since
// a reference can't be followed here.
std::optional<ObjectStreamIndex> ReadObjectStreamIndex(const PdfObject& stream,
                                                       std::string_view data) {
  const PdfObject* n = stream.FindSet("N");
  const PdfObject* first = stream.FindSet("First");
  if (!n || !n->isInteger() || !first || !first->isInteger() || n->integer < 0 ||
      first->integer < 0 || static_cast<std::uint64_t>(first->integer) > data.size()) {
    return std::nullopt;
  }
  ObjectStreamIndex index;
  index.first = static_cast<std::size_t>(first->integer);
  const std::string_view header = data.substr(0, index.first);
  // Keeps a huge /N from driving the loop. A pair such as "1 0 " takes at least four bytes, and
  // the last may lack its blank, hence the 1 added: a /First of 7 has room for "1 0 2 5", and 7 /
  // 4 + 1 is 2.
  const std::int64_t pairs = std::min<std::int64_t>(n->integer, first->integer / 4 + 1);
  std::size_t at = 0;
  for (std::int64_t i = 0; i < pairs; ++i) {
    const std::optional<std::int64_t> number = ReadPdfUnsigned(header, at);
    const std::optional<std::int64_t> offset = ReadPdfUnsigned(header, at);
    // A header that ends early or holds something else ends the list; the pairs read before it are
    // kept.
    if (!number || !offset || *number > std::numeric_limits<int>::max()) break;
    index.objects.emplace_back(static_cast<int>(*number), static_cast<std::size_t>(*offset));
  }
  return index;
}

bool IsPdfSpace(unsigned char c) {
  return c == 0 || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

// Treats a comment as white space: it runs from '%' up to the end of its line, and the CR or LF
// there is skipped on the next turn.
void SkipPdfSpace(std::string_view bytes, std::size_t& at) {
  while (at < bytes.size()) {
    const unsigned char c = static_cast<unsigned char>(bytes[at]);
    if (IsPdfSpace(c)) {
      ++at;
    } else if (c == '%') {
      while (at < bytes.size() && bytes[at] != '\r' && bytes[at] != '\n') ++at;
    } else {
      break;
    }
  }
}

// The token must be a number to its end, so "12abc", "1.5" and "+5" give nothing, as does a value
// too long for 64 bits. Leading white space and comments are skipped.
std::optional<std::int64_t> ReadPdfUnsigned(std::string_view bytes, std::size_t& at) {
  std::size_t look = at;
  SkipPdfSpace(bytes, look);
  const std::string_view token = RegularRun(bytes, look);
  if (token.empty()) return std::nullopt;
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
  if (ec != std::errc() || end != token.data() + token.size() || value < 0) return std::nullopt;
  at = look + token.size();
  return value;
}

bool ReadPdfKeyword(std::string_view bytes, std::size_t& at, std::string_view word) {
  std::size_t look = at;
  SkipPdfSpace(bytes, look);
  // The whole run must match: "endobjx" is not "endobj", but "obj<<" begins with "obj" because '<'
  // ends the run.
  if (RegularRun(bytes, look) != word) return false;
  // Stops right after the word without skipping white space. ParseIndirectObject needs this to see
  // which end of line follows "stream".
  at = look + word.size();
  return true;
}

// Gives nullptr for anything but a dictionary. The pointer leads into `items`, so it holds only as
// long as this object is neither changed nor destroyed.
const PdfObject* PdfObject::Find(std::string_view key) const {
  if (kind != Kind::kDictionary) return nullptr;
  for (std::size_t i = 0; i < keys.size() && i < items.size(); ++i) {
    if (keys[i] == key) return &items[i];
  }
  return nullptr;
}

// In PDF an entry whose value is null is the same as no entry, so both give nullptr here.
const PdfObject* PdfObject::FindSet(std::string_view key) const {
  const PdfObject* value = Find(key);
  return value && !value->isNull() ? value : nullptr;
}

PdfObject PdfObject::Reference(int number, int generation) {
  PdfObject out;
  out.kind = Kind::kReference;
  out.number = number;
  out.generation = generation;
  return out;
}

// Drops null entries and orders the rest by key. The entries point into `dictionary`, which must
// outlive them unchanged.
std::vector<DictionaryEntry> SortedEntries(const PdfObject& dictionary) {
  std::vector<DictionaryEntry> entries;
  entries.reserve(dictionary.keys.size());
  for (std::size_t i = 0; i < dictionary.keys.size() && i < dictionary.items.size(); ++i) {
    if (!dictionary.items[i].isNull()) {
      entries.emplace_back(dictionary.keys[i], &dictionary.items[i]);
    }
  }
  std::sort(entries.begin(), entries.end(),
            [](const DictionaryEntry& x, const DictionaryEntry& y) { return x.first < y.first; });
  return entries;
}

namespace {

// Each kind starts with a mark, and names, strings and keys carry their length, so their content
// can't be taken for structure. For example, "[1 /A (b)]" becomes "[i1;/1:As1:b]".
void AppendCanonical(const PdfObject& value, std::string& out) {
  using Kind = PdfObject::Kind;
  switch (value.kind) {
    case Kind::kNull:
      out += "n";
      return;
    case Kind::kBoolean:
      out += value.boolean ? "t" : "f";
      return;
    case Kind::kInteger:
      out += "i" + std::to_string(value.integer) + ";";
      return;
    case Kind::kReal: {
      // A real with an integer's value means that integer (SameValue says so too).
      const double r = value.real;
      if (r == static_cast<double>(static_cast<std::int64_t>(r)) && r > -9.0e18 && r < 9.0e18) {
        out += "i" + std::to_string(static_cast<std::int64_t>(r)) + ";";
      } else {
        char text[40];
        // Without a precision, to_chars writes the shortest text that reads back as the same
        // double, so different reals get different texts; it fits well within the 40 characters.
        const auto end = std::to_chars(text, text + sizeof text, r);
        out += "r";
        out.append(text, end.ptr);
        out += ";";
      }
      return;
    }
    case Kind::kName:
    case Kind::kString:
      out += value.kind == Kind::kName ? "/" : "s";
      out += std::to_string(value.text.size()) + ":" + value.text;
      return;
    case Kind::kReference:
      out += "R" + std::to_string(value.number) + "." + std::to_string(value.generation) + ";";
      return;
    case Kind::kArray:
      out += "[";
      for (const PdfObject& item : value.items) AppendCanonical(item, out);
      out += "]";
      return;
    case Kind::kDictionary:
      out += "<";
      for (const DictionaryEntry& entry : SortedEntries(value)) {
        out += std::to_string(entry.first.size()) + ":" + std::string(entry.first);
        AppendCanonical(*entry.second, out);
      }
      out += ">";
      // A stream is identified by where its data stand and not by their bytes, so equal data at
      // two offsets give two texts.
      if (value.isStream) {
        out += "@" + std::to_string(value.dataOffset) + "+" + std::to_string(value.dataLength);
      }
      return;
  }
}

}  // namespace

std::string CanonicalText(const PdfObject& value) {
  std::string out;
  AppendCanonical(value, out);
  return out;
}

bool SameValue(const PdfObject& a, const PdfObject& b) {
  using Kind = PdfObject::Kind;
  const bool aNumber = a.kind == Kind::kInteger || a.kind == Kind::kReal;
  const bool bNumber = b.kind == Kind::kInteger || b.kind == Kind::kReal;
  if (aNumber && bNumber) {
    // Two integers are compared exactly, because as doubles 9007199254740992 and 9007199254740993
    // would be the same.
    if (a.kind == Kind::kInteger && b.kind == Kind::kInteger) return a.integer == b.integer;
    return a.real == b.real;
  }
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case Kind::kNull:
      return true;
    case Kind::kBoolean:
      return a.boolean == b.boolean;
    case Kind::kName:
    case Kind::kString:
      return a.text == b.text;
    // References are compared by number and never followed, so two references to equal objects
    // differ, and objects that refer to each other can't make this recurse without end.
    case Kind::kReference:
      return a.number == b.number && a.generation == b.generation;
    case Kind::kArray:
      if (a.items.size() != b.items.size()) return false;
      for (std::size_t i = 0; i < a.items.size(); ++i) {
        if (!SameValue(a.items[i], b.items[i])) return false;
      }
      return true;
    case Kind::kDictionary: {
      if (a.isStream != b.isStream) return false;
      if (a.isStream && (a.dataOffset != b.dataOffset || a.dataLength != b.dataLength)) {
        return false;
      }
      // Both sides come out sorted and without nulls, so one walk in step is enough, and "<< /A
      // null >>" equals "<< >>".
      const std::vector<DictionaryEntry> x = SortedEntries(a), y = SortedEntries(b);
      if (x.size() != y.size()) return false;
      for (std::size_t i = 0; i < x.size(); ++i) {
        if (x[i].first != y[i].first || !SameValue(*x[i].second, *y[i].second)) return false;
      }
      return true;
    }
    default:
      return false;
  }
}

std::optional<PdfObject> ParsePdfValue(std::string_view bytes, std::size_t& at,
                                       const PdfParseLimits& limits, std::uint32_t* oddities) {
  // The parser moves this copy, so a failed parse leaves `at` where it was. The oddity bits are
  // added to those the caller already holds, and only on success.
  std::size_t look = at;
  Parser parser(bytes, look, limits);
  std::optional<PdfObject> value = parser.Value(0);
  if (value) at = look;
  if (value && oddities) *oddities |= parser.oddities();
  return value;
}

// `at` runs through the three tokens and ends right after "obj", where the value starts: "12 0
// obj<<" at offset 100 gives a valueStart of 108.
std::optional<ObjectHeader> ReadObjectHeader(std::string_view bytes, std::size_t offset) {
  if (offset >= bytes.size()) return std::nullopt;
  std::size_t at = offset;
  const std::optional<std::int64_t> number = ReadPdfUnsigned(bytes, at);
  const std::optional<std::int64_t> generation = ReadPdfUnsigned(bytes, at);
  if (!number || !generation || *number > std::numeric_limits<int>::max() ||
      *generation > std::numeric_limits<int>::max() || !ReadPdfKeyword(bytes, at, "obj")) {
    return std::nullopt;
  }
  return ObjectHeader{static_cast<int>(*number), static_cast<int>(*generation), at};
}

std::optional<IndirectObject> ParseIndirectObject(std::string_view bytes, std::size_t offset,
                                                  const StreamLengthLookup& length,
                                                  const PdfParseLimits& limits) {
  const std::optional<ObjectHeader> header = ReadObjectHeader(bytes, offset);
  if (!header) return std::nullopt;
  return ParseIndirectObject(bytes, *header, length, limits);
}

// Reads the value, then, for a dictionary followed by "stream", the extent of the data, then
// "endobj". `look` and `end` try ahead, and `at` takes over their position only when that step
// succeeds.
std::optional<IndirectObject> ParseIndirectObject(std::string_view bytes,
                                                  const ObjectHeader& header,
                                                  const StreamLengthLookup& length,
                                                  const PdfParseLimits& limits) {
  std::size_t at = header.valueStart;
  IndirectObject out;
  out.number = header.number;
  out.generation = header.generation;
  std::uint32_t oddities = 0;
  std::optional<PdfObject> value = ParsePdfValue(bytes, at, limits, &oddities);
  if (!value) return std::nullopt;
  out.value = std::move(*value);

  std::size_t look = at;
  if (out.value.isDictionary() && ReadPdfKeyword(bytes, look, "stream")) {
    // The data start after the end of line that follows the keyword: CR LF or LF. Readers
    // differ on anything else (a CR alone, or the data right after the keyword).
    if (look + 1 < bytes.size() && bytes[look] == '\r' && bytes[look + 1] == '\n') {
      look += 2;
    } else if (look < bytes.size() && bytes[look] == '\n') {
      ++look;
    } else {
      oddities |= kOddStreamStart;
      // A CR alone is still taken as the end of line, so the data start after it; with no end of
      // line at all they start right after the keyword.
      if (look < bytes.size() && bytes[look] == '\r') ++look;
    }
    const std::size_t start = look;
    // Stays empty when /Length is missing, is of another kind, or is a reference and no lookup was
    // given; the search for "endstream" then decides.
    std::optional<std::int64_t> declared;
    if (const PdfObject* named = out.value.Find("Length")) {
      if (named->isInteger()) {
        declared = named->integer;
      } else if (named->isReference() && length) {
        declared = length(*named);
      }
    }
    std::size_t dataEnd = std::string_view::npos;
    // The sign is tested before the cast, which would turn a negative length into a huge one.
    // Comparing with the bytes left, and not adding to `start` first, avoids an overflow.
    if (declared && *declared >= 0 &&
        static_cast<std::uint64_t>(*declared) <= bytes.size() - start) {
      std::size_t after = start + static_cast<std::size_t>(*declared);
      // The length is believed only when "endstream" is the next token after it. With `start` 200
      // and a length of 10, the keyword must follow from 210 on, white space between them allowed.
      if (ReadPdfKeyword(bytes, after, "endstream")) {
        dataEnd = start + static_cast<std::size_t>(*declared);
        look = after;
      }
    }
    if (dataEnd == std::string_view::npos) {
      // The length named is wrong or missing: the data end before the next "endstream", less
      // the end of line that precedes it. A reader that trusts the length sees other data.
      oddities |= kOddStreamLength;
      const std::size_t keyword = FindEndstream(bytes, start);
      if (keyword != std::string_view::npos) {
        dataEnd = keyword;
        // LF first, then CR, so that CR LF goes as one end of line and either alone goes too. The
        // test against `start` keeps an empty stream from getting a negative length.
        if (dataEnd > start && bytes[dataEnd - 1] == '\n') --dataEnd;
        if (dataEnd > start && bytes[dataEnd - 1] == '\r') --dataEnd;
        // 9 is the length of "endstream".
        look = keyword + 9;
      } else if (declared && *declared >= 0 &&
                 static_cast<std::uint64_t>(*declared) <= bytes.size() - start) {
        // No "endstream" anywhere after it (spoiled or left out): poppler and mupdf take the
        // data the length names, pdf.js refuses the stream.
        dataEnd = start + static_cast<std::size_t>(*declared);
        look = dataEnd;
      } else {
        return std::nullopt;
      }
    }
    out.value.isStream = true;
    // The offset counts from the start of `bytes`, and the length is that of the data as stored,
    // before any filter is applied.
    out.value.dataOffset = start;
    out.value.dataLength = dataEnd - start;
    at = look;
  }
  std::size_t end = at;
  // A missing "endobj" is no failure; the object then ends after its value or its stream.
  if (ReadPdfKeyword(bytes, end, "endobj")) at = end;
  out.end = at;
  // One set of bits covers the whole object, nested values and stream included, and is kept on the
  // outermost value.
  out.value.oddities = oddities;
  return out;
}

// Appends to `out` in the order of the text. Array items and dictionary values both live in
// `items`, so one loop reaches both. The pointers lead into `value`, which must outlive them, and
// no reference is followed, so the walk ends even when objects refer to each other.
void CollectReferences(const PdfObject& value, std::vector<const PdfObject*>& out) {
  if (value.isReference()) {
    out.push_back(&value);
    return;
  }
  for (const PdfObject& item : value.items) CollectReferences(item, out);
}

std::string PdfTextToUtf8(std::string_view bytes) {
  return Utf16ToUtf8(PdfTextStringToUtf16(bytes));
}
