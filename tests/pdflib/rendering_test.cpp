// The text of signature dictionaries that DPLGetFormFieldValue hands out: exact for the
// hand-written fixture, and equal to qpdf's view of the same dictionary for every variant of
// it (object streams, encryption, a rebuilt cross-reference table, an incremental update).

#include <gtest/gtest.h>

#include <map>

#include "platform/pdflib/pdf_library_binding.h"
#include "tests/pdflib/pdflib_test_support.h"
#include "tests/pdflib/rendered_dictionary.h"
#include "tests/support/test_support.h"

namespace {

using namespace pdflibtest;

// Title -> index of every field of the selected document.
std::map<std::string, int> fieldIndices(pdflib::PdfLibraryBinding& lib) {
  std::map<std::string, int> out;
  const int count = lib.FormFieldCount();
  for (int i = 1; i <= count; ++i) out[pdflib::ToUtf8(lib.FormFieldTitle(i))] = i;
  return out;
}

std::string numberOr(const std::string& token) {
  char* end = nullptr;
  const double v = std::strtod(token.c_str(), &end);
  if (token.empty() || *end) return token;
  char text[64];
  std::snprintf(text, sizeof text, "%.6g", v);
  return text;
}

// qpdf's description with its numbers written the way Describe writes them.
std::string normalise(const std::string& description) {
  std::string out;
  std::string token;
  auto flush = [&] {
    out += numberOr(token);
    token.clear();
  };
  for (char c : description) {
    if (c == ' ' || c == '[' || c == ']') {
      flush();
      out += c;
    } else {
      token += c;
    }
  }
  flush();
  return out;
}

TEST(DictionaryRendering, HandWrittenDictionariesRenderExactly) {
  pdflib::PdfLibraryBinding lib;
  ASSERT_TRUE(lib.usable());
  ASSERT_EQ(lib.LoadFromFile(Fixture("fields.pdf")), 1);
  auto fields = fieldIndices(lib);
  for (const char* title : {"Sig1", "SigIndirect", "SigDirect", "Outer.Inner"}) {
    SCOPED_TRACE(title);
    ASSERT_TRUE(fields.count(title));
    const int index = fields[title];
    const char16_t* raw = lib.DPLGetFormFieldValue(lib.instanceId, index);
    const int length = lib.DPLStringResultLength(lib.instanceId);
    ASSERT_GT(length, 1);
    EXPECT_EQ(raw[length], u'\0') << "the text ends in a zero";
    bool wide = false;
    const std::string text = Narrow(std::u16string(raw, static_cast<std::size_t>(length)), &wide);
    EXPECT_FALSE(wide) << "one character per byte";
    EXPECT_EQ(text, ReadText(Fixture("expected/" + std::string(title) + ".txt")));
  }
}

TEST(DictionaryRendering, UnsignedAndNonDictionaryValuesAreEmpty) {
  pdflib::PdfLibraryBinding lib;
  ASSERT_EQ(lib.LoadFromFile(Fixture("fields.pdf")), 1);
  auto fields = fieldIndices(lib);
  for (const char* title : {"Sig2", "SigStream", "SigMissing"}) {
    SCOPED_TRACE(title);
    ASSERT_TRUE(fields.count(title));
    lib.FormFieldValue(1);  // a non-empty result first, so that the reset shows
    EXPECT_EQ(lib.FormFieldValue(fields[title]), u"");
    EXPECT_EQ(lib.DPLStringResultLength(lib.instanceId), 0);
  }
}

// Bytes before the "%PDF-" header: qpdf counts every offset from the header, and the dictionary
// must still be read as written, not rebuilt from qpdf's object model (which would sort its keys
// and write its strings anew).
TEST(DictionaryRendering, BytesBeforeTheHeaderDoNotMoveTheObjects) {
  const std::string fields = ReadText(Fixture("fields.pdf"));
  for (const std::string& prefix :
       {std::string("garbage before the header\n"), std::string(1000, ' ') + "\n"}) {
    SCOPED_TRACE(prefix.size());
    const std::string file = prefix + fields;
    pdflib::PdfLibraryBinding lib;
    ASSERT_EQ(lib.LoadFromBytes(std::vector<std::uint8_t>(file.begin(), file.end())), 1);
    auto indices = fieldIndices(lib);
    for (const char* title : {"Sig1", "SigIndirect", "SigDirect", "Outer.Inner"}) {
      SCOPED_TRACE(title);
      ASSERT_TRUE(indices.count(title));
      EXPECT_EQ(Narrow(lib.FormFieldValue(indices[title])),
                ReadText(Fixture("expected/" + std::string(title) + ".txt")));
    }
  }
}

class AgainstQpdf : public ::testing::TestWithParam<const char*> {};

TEST_P(AgainstQpdf, EveryEntryAgreesWithQpdf) {
  const auto file = Fixture(GetParam());
  pdflib::PdfLibraryBinding lib;
  ASSERT_EQ(lib.LoadFromFile(file), 1);
  auto fields = fieldIndices(lib);

  // qpdf's lines: FIELD name, OBJECT n, then key TAB description.
  std::map<std::string, std::map<std::string, std::string>> expected;
  std::string current;
  for (const auto& line : SplitLines(QpdfView("sigdicts", file))) {
    auto parts = SplitTabs(line);
    if (parts[0] == "FIELD") {
      current = parts.at(1);
      expected[current];
    } else if (parts[0] != "OBJECT" && parts.size() == 2) {
      expected[current][parts[0]] = parts[1];
    }
  }
  ASSERT_GE(expected.size(), 6u);

  for (const auto& [title, entries] : expected) {
    SCOPED_TRACE(title);
    ASSERT_TRUE(fields.count(title));
    ASSERT_EQ(lib.FormFieldType(fields[title]), DPL_FIELD_SIGNATURE);
    const std::string text = Narrow(lib.FormFieldValue(fields[title]));
    if (entries.empty()) {
      EXPECT_EQ(text, "");
      continue;
    }
    std::vector<std::pair<std::string, RenderedValue>> rendered;
    std::string error;
    ASSERT_TRUE(ParseRendered(text, &rendered, &error)) << error << "\n" << text;
    std::map<std::string, std::string> seen;
    for (const auto& [key, value] : rendered) {
      if (value.raw == "null") continue;  // qpdf drops keys whose value is null
      auto it = entries.find(key);
      ASSERT_NE(it, entries.end()) << "key " << key << " not in qpdf's view";
      seen[key] = Describe(value, it->second);
      EXPECT_EQ(normalise(seen[key]), normalise(it->second)) << key;
    }
    EXPECT_EQ(seen.size(), entries.size()) << "keys missing from the text";
  }
}

INSTANTIATE_TEST_SUITE_P(Variants, AgainstQpdf,
                         ::testing::Values("fields.pdf", "fields-objstm.pdf", "fields-aes.pdf",
                                           "fields-badxref.pdf", "fields-updated.pdf"));

// In a file that qpdf wrote, every value of the text must stand in qpdf's own writing of the
// object exactly as it is (qpdf writes an object stream from that form): hexadecimal stays
// hexadecimal, literal strings keep their escapes.
TEST(DictionaryRendering, ObjectStreamValuesStandAsWritten) {
  const auto file = Fixture("fields-objstm.pdf");
  pdflib::PdfLibraryBinding lib;
  ASSERT_EQ(lib.LoadFromFile(file), 1);
  auto fields = fieldIndices(lib);
  std::map<std::string, std::string> objects;
  std::string current;
  for (const auto& line : SplitLines(QpdfView("sigdicts", file))) {
    auto parts = SplitTabs(line);
    if (parts[0] == "FIELD") current = parts.at(1);
    if (parts[0] == "OBJECT") objects[current] = parts.at(1);
  }
  ASSERT_TRUE(objects.count("Sig1"));
  for (const auto& [title, object] : objects) {
    SCOPED_TRACE(title);
    std::string shown;
    ASSERT_EQ(
        testsupport::RunCommand(
            "qpdf --show-object=" + object + " " + testsupport::ShellQuote(file.string()), &shown),
        0);
    std::vector<std::pair<std::string, RenderedValue>> rendered;
    std::string error;
    const std::string text = Narrow(lib.FormFieldValue(fields[title]));
    if (text.empty()) continue;  // not a dictionary
    ASSERT_TRUE(ParseRendered(text, &rendered, &error)) << error;
    for (const auto& [key, value] : rendered) {
      // A value that qpdf shows as a reference was read from its own object.
      const std::size_t at = shown.find(key + " ");
      if (at != std::string::npos && shown.compare(at + key.size() + 1, 1, "<") != 0 &&
          shown.compare(at + key.size() + 1, 1, "(") != 0) {
        continue;
      }
      if (value.kind == RenderedValue::Kind::kLiteral || value.kind == RenderedValue::Kind::kHex) {
        EXPECT_NE(shown.find(key + " " + value.raw), std::string::npos)
            << key << " " << value.raw << "\nqpdf: " << shown;
      }
    }
  }
}

}  // namespace
