/*
 * Reads PDF objects straight from their bytes and returns them as RawValue trees that keep names,
 * numbers and strings in their written form. RawObjectReader::Read finds the object in a copy of
 * qpdf's cross-reference table, then reads it either at its file offset or inside a decoded object
 * stream. Both ways end in RawParser, which builds the tree from qpdf's tokens within the given
 * limits. Between reads the reader keeps the table and the last object stream it decoded. Reading
 * moves the position of the shared input source, so each read seeks first.
 */
#include "platform/pdflib/raw_object_reader.h"

#include <charconv>
#include <cstdio>
#include <limits>
#include <qpdf/Buffer.hh>
#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFTokenizer.hh>
#include <stdexcept>
#include <unordered_map>

#include "platform/pdflib/stream_data.h"

namespace pdflib {
namespace {

bool isPdfSpace(char c) {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A non-negative decimal integer token that fits an int.
std::optional<int> smallInteger(const std::string& text) {
  // from_chars must consume the whole text, so "+5" and "5x" fail, and so does 2147483648, which
  // is one past the largest 32-bit int.
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

// A recursive descent over one input. The caller fetches a token with next and hands it to value,
// which reads on as far as the value needs. The token budget covers the parser's whole life and
// the depth limit bounds the recursion. The limits are held by reference and must outlive the
// parser.
class RawParser {
 public:
  RawParser(std::shared_ptr<InputSource> input, const RawParseLimits& limits)
      : input_(std::move(input)), limits_(limits) {}

  bool next(QPDFTokenizer::Token& token) {
    if (++tokens_ > limits_.maxTokens) return false;
    // The `true` makes the tokenizer return a bad token instead of throwing, which lets the
    // callers turn broken input into an empty result.
    token = tokenizer_.readToken(input_, "raw object", true, limits_.maxTokenLength);
    return token.getType() != QPDFTokenizer::tt_bad;
  }

  // Takes the first token already read, because arrays and dictionaries must check it for their
  // closing mark before they know that a value follows. The outermost value has depth 0. With
  // maxDepth 1, [1] parses but [[1]] does not, since its number sits at depth 2.
  std::optional<RawValue> value(const QPDFTokenizer::Token& first, std::size_t depth) {
    if (depth > limits_.maxDepth) return std::nullopt;
    RawValue out;
    const std::string& raw = first.getRawValue();
    switch (first.getType()) {
      case QPDFTokenizer::tt_integer:
        return integerOrReference(first);
      case QPDFTokenizer::tt_real:
        out.kind = RawValue::Kind::kReal;
        out.text = raw;
        return out;
      case QPDFTokenizer::tt_name:
        out.kind = RawValue::Kind::kName;
        out.text = raw;
        return out;
      case QPDFTokenizer::tt_bool:
        out.kind = RawValue::Kind::kBoolean;
        out.text = raw;
        return out;
      case QPDFTokenizer::tt_null:
        out.kind = RawValue::Kind::kNull;
        out.text = "null";
        return out;
      case QPDFTokenizer::tt_string:
        return stringValue(raw);
      case QPDFTokenizer::tt_array_open:
        return array(depth);
      case QPDFTokenizer::tt_dict_open:
        return dictionary(depth);
      default:
        // A stray closing mark or a keyword such as endobj is not a value.
        return std::nullopt;
    }
  }

 private:
  std::optional<RawValue> integerOrReference(const QPDFTokenizer::Token& first) {
    RawValue out;
    out.kind = RawValue::Kind::kInteger;
    out.text = first.getRawValue();
    // "N G R" is a reference; anything else after an integer belongs to the caller, so the
    // input goes back to where the look-ahead started.
    const qpdf_offset_t after = input_->tell();
    // Look-ahead tokens count against the budget and are counted again after the rewind. [1 2 3]
    // holds five tokens but uses ten, which matters when choosing maxTokens.
    QPDFTokenizer::Token second, third;
    if (next(second) && second.getType() == QPDFTokenizer::tt_integer && next(third) &&
        third.isWord("R")) {
      auto number = smallInteger(first.getValue());
      auto generation = smallInteger(second.getValue());
      // If either number does not fit an int, the first one is returned as a plain integer and the
      // input is rewound.
      if (number && generation) {
        out.kind = RawValue::Kind::kReference;
        out.objectNumber = *number;
        out.generation = *generation;
        // Rebuilt with single spaces, so line breaks or comments between the parts do not show in
        // the text.
        out.text = first.getValue() + " " + second.getValue() + " R";
        return out;
      }
    }
    input_->seek(after, SEEK_SET);
    return out;
  }

  // `raw` includes its delimiters, which are cut off here. A literal string keeps its backslash
  // escapes undecoded. A hex string loses its white space but stays as digits: <4 8> gives "48",
  // and an odd number of digits is not padded.
  static std::optional<RawValue> stringValue(const std::string& raw) {
    if (raw.size() < 2) return std::nullopt;
    RawValue out;
    std::string inner = raw.substr(1, raw.size() - 2);
    if (raw.front() == '(') {
      out.kind = RawValue::Kind::kLiteralString;
      out.text = std::move(inner);
      return out;
    }
    out.kind = RawValue::Kind::kHexString;
    out.text.reserve(inner.size());
    for (char c : inner) {
      if (isPdfSpace(c)) continue;
      if (hexDigit(c) < 0) return std::nullopt;
      out.text += c;
    }
    return out;
  }

  std::optional<RawValue> array(std::size_t depth) {
    RawValue out;
    out.kind = RawValue::Kind::kArray;
    QPDFTokenizer::Token token;
    while (true) {
      if (!next(token)) return std::nullopt;
      if (token.getType() == QPDFTokenizer::tt_array_close) return out;
      auto item = value(token, depth + 1);
      // One unreadable item fails the whole array, and through the callers the whole object,
      // rather than leaving a gap.
      if (!item) return std::nullopt;
      out.items.push_back(std::move(*item));
    }
  }

  // Fills `keys` and `items` in parallel, so the value of keys[i] is items[i]. The map holds
  // decoded names so that different spellings of one key meet, while `keys` keeps the spelling of
  // the first.
  std::optional<RawValue> dictionary(std::size_t depth) {
    RawValue out;
    out.kind = RawValue::Kind::kDictionary;
    std::unordered_map<std::string, std::size_t> positions;  // normalised key -> index
    QPDFTokenizer::Token token;
    while (true) {
      if (!next(token)) return std::nullopt;
      if (token.getType() == QPDFTokenizer::tt_dict_close) return out;
      if (token.getType() != QPDFTokenizer::tt_name) return std::nullopt;
      std::string key = token.getRawValue();
      if (!next(token)) return std::nullopt;
      RawValue entry;
      bool closed = false;
      if (token.getType() == QPDFTokenizer::tt_dict_close) {
        // "/Key >>": a key without a value reads as null, as qpdf reads it.
        closed = true;
      } else {
        auto parsed = value(token, depth + 1);
        if (!parsed) return std::nullopt;
        entry = std::move(*parsed);
      }
      // A key written twice counts once, where it first stands, with its last value: PDF
      // readers (qpdf among them) let the last occurrence win.
      auto [slot, added] = positions.emplace(NormalizeName(key), out.keys.size());
      if (added) {
        out.keys.push_back(std::move(key));
        out.items.push_back(std::move(entry));
      } else {
        // For /A 1 /B 2 /#41 3 the last key decodes to /A, so the items become 3 and 2 and the
        // keys stay /A and /B.
        out.items[slot->second] = std::move(entry);
      }
      if (closed) return out;
    }
  }

  std::shared_ptr<InputSource> input_;
  const RawParseLimits& limits_;
  QPDFTokenizer tokenizer_;
  std::size_t tokens_ = 0;
};

}  // namespace

// Decodes the #xx escapes of a name so that two spellings can be compared: "/A#42" becomes "/AB".
// A # without two hex digits after it is kept as it stands.
std::string NormalizeName(const std::string& raw) {
  std::string out;
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '#' && i + 2 < raw.size() && hexDigit(raw[i + 1]) >= 0 &&
        hexDigit(raw[i + 2]) >= 0) {
      out += static_cast<char>(hexDigit(raw[i + 1]) * 16 + hexDigit(raw[i + 2]));
      i += 2;
    } else {
      out += raw[i];
    }
  }
  return out;
}

// `key` includes its leading slash and may be given decoded or exactly as written. The result
// points into this value's items, so it lasts no longer than they do; null means the key is
// absent.
const RawValue* RawValue::find(const std::string& key) const {
  for (std::size_t i = 0; i < keys.size() && i < items.size(); ++i) {
    if (keys[i] == key || NormalizeName(keys[i]) == key) return &items[i];
  }
  return nullptr;
}

// Starts at the input's current position with a fresh token budget.
std::optional<RawValue> ParseRawValue(const std::shared_ptr<InputSource>& input,
                                      const RawParseLimits& limits) {
  RawParser parser(input, limits);
  QPDFTokenizer::Token token;
  if (!parser.next(token)) return std::nullopt;
  return parser.value(token, 0);
}

RawObjectReader::RawObjectReader(QPDF& qpdf, std::shared_ptr<InputSource> source,
                                 qpdf_offset_t headerOffset, RawParseLimits limits)
    : qpdf_(qpdf), source_(std::move(source)), headerOffset_(headerOffset), limits_(limits) {}

void RawObjectReader::loadXref() {
  // This is a snapshot: if qpdf rebuilds its table later, the change shows here after another
  // loadXref.
  xref_ = qpdf_.getXRefTable();
  haveXref_ = true;
}

std::optional<RawValue> RawObjectReader::Read(QPDFObjGen og) {
  if (!haveXref_) loadXref();
  if (auto value = readFromEntry(og)) return value;
  // The table may be stale: qpdf rebuilds it when it meets an object that is not where the
  // table said. Resolving the object lets qpdf do that, then the read is tried once more.
  qpdf_.getObjectByObjGen(og).getTypeCode();
  loadXref();
  return readFromEntry(og);
}

std::optional<RawValue> RawObjectReader::readFromEntry(QPDFObjGen og) {
  auto it = xref_.find(og);
  if (it == xref_.end()) return std::nullopt;
  switch (it->second.getType()) {
    case 1:
      return readUncompressed(og, it->second.getOffset());
    case 2:
      // The PDF format gives objects in object streams generation 0, so another generation cannot
      // be meant.
      if (og.getGen() != 0) return std::nullopt;
      return readCompressed(og, it->second.getObjStreamNumber());
    default:
      return std::nullopt;
  }
}

std::optional<RawValue> RawObjectReader::readUncompressed(QPDFObjGen og, qpdf_offset_t offset) {
  // Comparing against the maximum less the header offset avoids overflow in the sum below. With a
  // header at 10, an entry of 200 is read at 210.
  if (offset < 0 || offset > std::numeric_limits<qpdf_offset_t>::max() - headerOffset_) {
    return std::nullopt;
  }
  source_->seek(offset + headerOffset_, SEEK_SET);
  RawParser parser(source_, limits_);
  QPDFTokenizer::Token number, generation, keyword, first;
  if (!parser.next(number) || !parser.next(generation) || !parser.next(keyword)) {
    return std::nullopt;
  }
  if (!number.isInteger() || !generation.isInteger() || !keyword.isWord("obj")) {
    return std::nullopt;
  }
  // The bytes must name the object asked for. A stale offset that lands on some other object fails
  // here, which sends Read to its second attempt.
  if (smallInteger(number.getValue()) != og.getObj() ||
      smallInteger(generation.getValue()) != og.getGen()) {
    return std::nullopt;
  }
  if (!parser.next(first)) return std::nullopt;
  auto value = parser.value(first, 0);
  if (value && value->kind == RawValue::Kind::kDictionary) {
    QPDFTokenizer::Token after;
    // The dictionary alone is returned, with a mark that stream data follows. A token that cannot
    // be read after it does not spoil the value.
    if (parser.next(after) && after.isWord("stream")) value->isStream = true;
  }
  return value;
}

std::shared_ptr<std::string> RawObjectReader::objectStreamData(int streamNumber) {
  // One stream is kept, which spares the decoding when objects of the same stream are read in a
  // row. Failures are not remembered.
  if (cachedStreamData_ && cachedStream_ == streamNumber) return cachedStreamData_;
  QPDFObjectHandle stream = qpdf_.getObjectByID(streamNumber, 0);
  if (!stream.isStream()) return nullptr;
  auto decoded = DecodedStreamData(stream, limits_.maxObjectStreamBytes);
  if (!decoded) return nullptr;
  auto data = std::make_shared<std::string>(std::move(*decoded));
  cachedStream_ = streamNumber;
  cachedStreamData_ = data;
  return data;
}

std::optional<RawValue> RawObjectReader::readCompressed(QPDFObjGen og, int streamNumber) {
  QPDFObjectHandle stream = qpdf_.getObjectByID(streamNumber, 0);
  if (!stream.isStream()) return std::nullopt;
  QPDFObjectHandle dict = stream.getDict();
  QPDFObjectHandle countObject = dict.getKey("/N");
  QPDFObjectHandle firstObject = dict.getKey("/First");
  if (!countObject.isInteger() || !firstObject.isInteger()) return std::nullopt;
  const long long count = countObject.getIntValue();
  const long long first = firstObject.getIntValue();
  auto data = objectStreamData(streamNumber);
  if (!data || count <= 0 || first < 0 || static_cast<unsigned long long>(first) > data->size()) {
    return std::nullopt;
  }
  // The header holds `count` pairs "object-number offset". A pair takes at least four bytes,
  // which bounds the walk by the data, whatever /N claims.
  Buffer view(reinterpret_cast<unsigned char*>(data->data()), data->size());
  // The input does not own the bytes (`false`), so `view` and `data` must live until the last read
  // from it; as locals declared earlier, they do.
  auto input = std::make_shared<BufferInputSource>("object stream", &view, false);
  RawParser header(input, limits_);
  long long offset = -1;
  // For 400 bytes of data at most 101 pairs are read, even if /N says a million.
  const long long pairs = std::min<long long>(count, static_cast<long long>(data->size() / 4) + 1);
  for (long long i = 0; i < pairs; ++i) {
    QPDFTokenizer::Token number, relative;
    if (!header.next(number) || !header.next(relative)) return std::nullopt;
    if (!number.isInteger() || !relative.isInteger()) return std::nullopt;
    if (smallInteger(number.getValue()) == og.getObj()) {
      auto value = smallInteger(relative.getValue());
      if (!value) return std::nullopt;
      // Offsets in the header count from /First: with /First 20, the pair "7 15" puts object 7 at
      // byte 35.
      offset = first + *value;
      break;
    }
    // The objects begin at /First, so reading further would take their contents for header pairs.
    if (input->tell() >= first) break;
  }
  // An offset still at -1 means the object was not listed in the header.
  if (offset < 0 || static_cast<unsigned long long>(offset) >= data->size()) return std::nullopt;
  input->seek(offset, SEEK_SET);
  // Objects in a stream have no "obj" line, so the value is parsed directly, with a token budget
  // separate from the header's.
  return ParseRawValue(input, limits_);
}

}  // namespace pdflib
