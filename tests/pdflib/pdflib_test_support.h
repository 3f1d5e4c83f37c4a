#pragma once
// Shared pieces of the PDF library tests: the fixtures (written once per test program by
// tests/fixtures/make_field_pdfs.py), qpdf's own view of them, and text helpers.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace pdflibtest {

// The folder with the generated fixtures (fields.pdf, rotated.pdf, ...).
const std::filesystem::path& FixtureDir();
std::filesystem::path Fixture(const std::string& name);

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
