#pragma once
// A PDF object as its tokens stand in the file. qpdf's object model keeps only what a value
// means; the signature-dictionary text needs how it was written (a hexadecimal string stays
// hexadecimal, a literal string keeps its escapes and its bytes), so those objects are read
// again from their raw bytes into this tree.

#include <string>
#include <vector>

namespace pdflib {

struct RawValue {
  enum class Kind {
    kNull,
    kBoolean,
    kInteger,
    kReal,
    kName,
    kLiteralString,
    kHexString,
    kArray,
    kDictionary,
    kReference,
  };

  Kind kind = Kind::kNull;
  // Null, Boolean, Integer, Real, Name: the token as written ("/Adobe#2EPPKLite", "-.5").
  // LiteralString: the bytes between the outer parentheses, escapes and line breaks kept.
  // HexString: the hexadecimal digits between the angle brackets, white space removed.
  std::string text;
  // Reference: the object it names.
  int objectNumber = 0;
  int generation = 0;
  // Array: its elements. Dictionary: its values, in file order, with keys[i] naming items[i]
  // as written (with its slash). A key that appears twice stands once, at its first place,
  // with its last value.
  std::vector<RawValue> items;
  std::vector<std::string> keys;
  // True for the dictionary of a stream object.
  bool isStream = false;

  bool isString() const { return kind == Kind::kLiteralString || kind == Kind::kHexString; }
  // The entry for `key` (written plainly, "/V"), comparing names as PDF does, so that a key
  // written "/#56" matches too; nullptr when absent.
  const RawValue* find(const std::string& key) const;
};

// The name a raw name token stands for: each #xx escape replaced by its byte.
std::string NormalizeName(const std::string& raw);

}  // namespace pdflib
