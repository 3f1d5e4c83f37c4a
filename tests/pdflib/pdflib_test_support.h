#pragma once
// Shared pieces of the PDF library tests: the fixtures (written once per test program by
// tests/fixtures/make_field_pdfs.py), qpdf's own view of them, and text helpers.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace pdflibtest {

// The folder with the generated fixtures (fields.pdf, rotated.pdf, ...).
const std::filesystem::path& FixtureDir();
std::filesystem::path Fixture(const std::string& name);

// The folder of fixtures that `script` (a script of tests/fixtures taking its output folder)
// writes, made once per build and shared by the test programs.
std::filesystem::path ScriptFixtures(const std::string& script, const std::string& folder);

// The "key=value" lines of a fixture's facts file.
std::map<std::string, std::string> ReadFacts(const std::filesystem::path& file);

// A PDF file of `objects` (number -> what stands between "N 0 obj" and "endobj") with a classic
// cross-reference table and object 1 as its root, as any writer lays one out.
std::string PdfWithTable(const std::map<int, std::string>& objects);

// Output of a subcommand of the fixture script ("sigdicts", "fields") on a file.
std::string QpdfView(const std::string& subcommand, const std::filesystem::path& file);

// Bytes of a library text whose characters stand for bytes; a character above U+00FF (which
// the library must never produce there) becomes '?' and sets *wide.
std::string Narrow(const std::u16string& text, bool* wide = nullptr);

std::string ReadText(const std::filesystem::path& file);
std::vector<std::string> SplitLines(const std::string& text);
std::vector<std::string> SplitTabs(const std::string& line);
std::string Hex(const std::string& bytes);

}  // namespace pdflibtest
