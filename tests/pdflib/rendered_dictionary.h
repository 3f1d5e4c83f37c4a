#pragma once
// A strict reader of the library's signature-dictionary text, written from the documented form
// (docs/pdflib-dictionary-rendering.md), for comparing it with qpdf's view of the same
// dictionary. It fails the test on any deviation from the form: a key of the outer dictionary
// not followed by one blank, a name value not ended by a line feed, another value not
// followed by one blank, a nested key not followed by a line feed.

#include <string>
#include <utility>
#include <vector>

namespace pdflibtest {

struct RenderedValue {
  enum class Kind { kName, kLiteral, kHex, kArray, kDictionary, kScalar };
  Kind kind = Kind::kScalar;
  std::string raw;    // the value as it stands in the text
  std::string bytes;  // strings: their bytes (escapes resolved); names: the name, #xx resolved
  std::vector<RenderedValue> items;
};

// Parses the text; on a deviation from the form, returns false with a message in *error.
bool ParseRendered(const std::string& text,
                   std::vector<std::pair<std::string, RenderedValue>>* entries, std::string* error);

// The description make_field_pdfs.py prints for qpdf's view of a value: "NAME /x",
// "TEXT <hex>" or "BYTES <hex>" (as qpdf classifies the string: `textual`), numbers, "[...]",
// "DICT". Strings that qpdf shows as text are compared as the text they decode to.
std::string Describe(const RenderedValue& value, const std::string& qpdfDescription);

}  // namespace pdflibtest
