#pragma once
// PDF objects as the revision reader takes them from a file's bytes: what each value means (a
// string's bytes with its escapes resolved, a name with its #xx escapes resolved), enough to
// compare two versions of an object and to follow its references. A stream keeps where its
// data stand in the file; they are decoded only on demand (pdf_stream_decode.h).
//
// The parser reads from a byte view and never past it. Every size comes from the input, so the
// parse is bounded by it: nesting depth has a limit, a token cannot be longer than the input,
// and a malformed object gives no value rather than a guess.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Ways in which an object's bytes let PDF readers take them apart differently: where one of
// them marks an object, qpdf, poppler and this reader may each see another value, so nothing
// read from it can vouch for what another reader shows.
enum PdfOddity : std::uint32_t {
  kOddDuplicateKey = 1u << 0,       // a dictionary key written twice with different values
  kOddNulInName = 1u << 1,          // a name holding #00, where some readers end it
  kOddStreamStart = 1u << 2,        // stream data not after an end of line that follows "stream"
  kOddStreamLength = 1u << 3,       // the /Length named does not end the data at "endstream"
  kOddHeaderMismatch = 1u << 4,     // "N G obj" names another object or generation than its entry
  kOddObjectStreamPlace = 1u << 5,  // an object-stream entry at another index, or past its end
  kOddRaggedPredictor = 1u << 6,    // a predicted stream whose last row is short
  // "N G obj" stands where its entry says, but what follows is no value as PDF writes one (an
  // array, dictionary or string left open, a token no value starts with): readers each read on
  // past it or repair it their own way, some into the bytes of the objects after it.
  kOddMalformed = 1u << 7,
};

struct PdfObject {
  enum class Kind : std::uint8_t {
    kNull,
    kBoolean,
    kInteger,
    kReal,
    kName,
    kString,
    kArray,
    kDictionary,
    kReference,
  };

  Kind kind = Kind::kNull;
  bool boolean = false;
  std::int64_t integer = 0;
  double real = 0;
  // Name: without its slash, escapes resolved. String: its bytes.
  std::string text;
  // Reference: the object it names.
  int number = 0;
  int generation = 0;
  // Array: its items. Dictionary: its values, keys[i] naming items[i] (without the slash); a key
  // written twice keeps its last value at its first place.
  std::vector<PdfObject> items;
  std::vector<std::string> keys;
  // A stream's dictionary: where its data (as written, before any filter) stand in the file.
  bool isStream = false;
  std::size_t dataOffset = 0;
  std::size_t dataLength = 0;
  // PdfOddity bits of the object as read from the file (set on the object itself, not on the
  // values inside it).
  std::uint32_t oddities = 0;

  bool isNull() const { return kind == Kind::kNull; }
  bool isDictionary() const { return kind == Kind::kDictionary; }
  bool isArray() const { return kind == Kind::kArray; }
  bool isReference() const { return kind == Kind::kReference; }
  bool isInteger() const { return kind == Kind::kInteger; }
  bool isName(std::string_view name) const { return kind == Kind::kName && text == name; }
  bool isString() const { return kind == Kind::kString; }

  // The value of `key` in a dictionary, or nullptr (also for any other kind).
  const PdfObject* Find(std::string_view key) const;
  // The value of `key`, where a null value counts as absent (as PDF reads a dictionary).
  const PdfObject* FindSet(std::string_view key) const;

  static PdfObject Reference(int number, int generation);
};

// Whether two values mean the same: numbers by value, names and strings by their bytes,
// references by the object they name, arrays item by item, dictionaries key by key whatever
// their order (a null value counting as absent). A stream's data are compared by where they
// stand, not by their bytes: callers that need the bytes compare them.
bool SameValue(const PdfObject& a, const PdfObject& b);

// One text per meaning: two values are SameValue exactly when their canonical texts are equal,
// so that many values can be compared through a hash table.
std::string CanonicalText(const PdfObject& value);

// A dictionary's entries whose values are not null, sorted by key.
using DictionaryEntry = std::pair<std::string_view, const PdfObject*>;
std::vector<DictionaryEntry> SortedEntries(const PdfObject& dictionary);

struct PdfParseLimits {
  std::size_t maxDepth = 64;
};

// Parses the value that starts at `bytes[at]` (after white space and comments) and moves `at`
// past it. Nothing on a malformed value, one nested too deeply, or one that runs past the end.
// `oddities`, when given, gains the PdfOddity bits of what was read.
std::optional<PdfObject> ParsePdfValue(std::string_view bytes, std::size_t& at,
                                       const PdfParseLimits& limits = {},
                                       std::uint32_t* oddities = nullptr);

// "N G obj" at `bytes[offset]` (after white space and comments): the object's number and
// generation and where its value starts. Read before the value, so that an object is parsed
// only when it is the one looked for.
struct ObjectHeader {
  int number = 0;
  int generation = 0;
  std::size_t valueStart = 0;
};
std::optional<ObjectHeader> ReadObjectHeader(std::string_view bytes, std::size_t offset);

// "N G obj VALUE [stream DATA endstream] [endobj]" at `bytes[offset]`. A stream's /Length may be
// a reference, which `length` resolves (nothing when it cannot); when the length named does not
// end at "endstream", the data end before the next "endstream" keyword, or where the length
// ends them when no "endstream" follows at all (and the object is marked kOddStreamLength:
// readers that trust the length see other data than those that look for the keyword). The
// value's oddities are set on `value`.
struct IndirectObject {
  int number = 0;
  int generation = 0;
  PdfObject value;
  std::size_t end = 0;  // just after the object (after "endobj" when it is there)
};
using StreamLengthLookup = std::function<std::optional<std::int64_t>(const PdfObject& length)>;
std::optional<IndirectObject> ParseIndirectObject(std::string_view bytes, std::size_t offset,
                                                  const StreamLengthLookup& length = {},
                                                  const PdfParseLimits& limits = {});
// The same, for an object whose header was read already.
std::optional<IndirectObject> ParseIndirectObject(std::string_view bytes,
                                                  const ObjectHeader& header,
                                                  const StreamLengthLookup& length = {},
                                                  const PdfParseLimits& limits = {});

// The header of an object stream whose decoded data is `data`: where its objects start
// (/First), and its pairs of object number and offset from there, in the order written. The
// pairs end at /N, at the first that is not two numbers or names a number beyond int, or where
// the header's bytes could hold no more (each pair takes four at least: /N beyond that is a
// lie). Nothing when /N or /First is missing or negative, or /First lies beyond the data.
struct ObjectStreamIndex {
  std::size_t first = 0;
  std::vector<std::pair<int, std::size_t>> objects;
};
std::optional<ObjectStreamIndex> ReadObjectStreamIndex(const PdfObject& stream,
                                                       std::string_view data);

// PDF's white space (NUL, TAB, LF, FF, CR, SP).
bool IsPdfSpace(unsigned char c);

// Moves `at` past white space and comments.
void SkipPdfSpace(std::string_view bytes, std::size_t& at);

// A non-negative integer token at `bytes[at]` (after white space), moving `at` past it.
std::optional<std::int64_t> ReadPdfUnsigned(std::string_view bytes, std::size_t& at);

// Whether the keyword `word` stands at `bytes[at]` (after white space and comments) as a whole
// token; moves `at` past it when it does.
bool ReadPdfKeyword(std::string_view bytes, std::size_t& at, std::string_view word);

// Every reference inside `value` (the value itself included), in order.
void CollectReferences(const PdfObject& value, std::vector<const PdfObject*>& out);

// A PDF text string's bytes (UTF-16BE with its byte-order mark, UTF-8 with its mark, or
// PDFDocEncoding) as UTF-8: PdfTextStringToUtf16's text.
std::string PdfTextToUtf8(std::string_view bytes);
