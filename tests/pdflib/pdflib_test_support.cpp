#include "tests/pdflib/pdflib_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>
#include <stdexcept>

#include "support/test_paths.h"
#include "tests/support/test_support.h"

namespace pdflibtest {
namespace {

constexpr const char* kScript = "make_field_pdfs.py";

}  // namespace

const std::filesystem::path& FixtureDir() {
  static std::once_flag once;
  static std::filesystem::path dir =
      std::filesystem::path(testpaths::kFixtureDir) / ("pdflib-" + std::to_string(::getpid()));
  std::call_once(once, [] {
    std::filesystem::remove_all(dir);
    std::string output;
    if (testsupport::RunFixtureScript(kScript, {dir.string()}, &output) != 0) {
      throw std::runtime_error("fixture script failed: " + output);
    }
    // The folder belongs to this process; remove it when the tests end.
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    });
  });
  return dir;
}

std::filesystem::path Fixture(const std::string& name) {
  return FixtureDir() / name;
}

std::filesystem::path ScriptFixtures(const std::string& script, const std::string& folder) {
  const std::filesystem::path root = std::filesystem::path(testpaths::kFixtureDir) / folder;
  const std::filesystem::path files = root / "files";
  testsupport::MakeOnce(root, {{script, {files.string()}}});
  return files;
}

std::map<std::string, std::string> ReadFacts(const std::filesystem::path& file) {
  return testsupport::ReadFacts(file);
}

std::string PdfWithTable(const std::map<int, std::string>& objects) {
  std::string out = "%PDF-1.7\n";
  std::map<int, std::size_t> offsets;
  for (const auto& [number, body] : objects) {
    offsets[number] = out.size();
    out += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
  }
  const int size = objects.empty() ? 1 : objects.rbegin()->first + 1;
  const std::size_t xref = out.size();
  out += "xref\n0 " + std::to_string(size) + "\n";
  char line[32];
  for (int number = 0; number < size; ++number) {
    auto found = offsets.find(number);
    if (found == offsets.end()) {
      out += "0000000000 65535 f \n";
    } else {
      std::snprintf(line, sizeof line, "%010zu 00000 n \n", found->second);
      out += line;
    }
  }
  out += "trailer\n<< /Size " + std::to_string(size) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}

std::string QpdfView(const std::string& subcommand, const std::filesystem::path& file) {
  std::string output;
  if (testsupport::RunFixtureScript(kScript, {subcommand, file.string()}, &output,
                                    testsupport::ScriptErrors::kShown) != 0) {
    throw std::runtime_error("qpdf view failed for " + file.string());
  }
  return output;
}

std::string Narrow(const std::u16string& text, bool* wide) {
  std::string out;
  out.reserve(text.size());
  if (wide) *wide = false;
  for (char16_t c : text) {
    if (c > 0xFF) {
      if (wide) *wide = true;
      out += '?';
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string ReadText(const std::filesystem::path& file) {
  auto bytes = testsupport::ReadFile(file);
  return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t end = line.find('\t', start);
    parts.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return parts;
}

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

}  // namespace pdflibtest
