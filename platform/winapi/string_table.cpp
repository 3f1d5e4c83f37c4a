#include "string_table.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace {

std::mutex g_tableMutex;
std::shared_ptr<const StringTable> g_table = std::make_shared<StringTable>();
std::atomic<Language> g_language{LanguageFromLocale()};

std::shared_ptr<const StringTable> currentTable() {
  std::lock_guard lock(g_tableMutex);
  return g_table;
}

bool unescape(std::string_view in, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '\\') {
      out.push_back(in[i]);
      continue;
    }
    if (++i == in.size()) return false;
    switch (in[i]) {
      case 'n':
        out.push_back('\n');
        break;
      case 't':
        out.push_back('\t');
        break;
      case '\\':
        out.push_back('\\');
        break;
      default:
        return false;
    }
  }
  return true;
}

}  // namespace

std::optional<StringTable> ParseStringTable(std::string_view text, int* badLine) {
  StringTable table;
  int lineNo = 0;
  while (!text.empty()) {
    ++lineNo;
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;

    std::size_t tab1 = line.find('\t');
    std::size_t tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
    bool ok = tab2 != std::string_view::npos && line.find('\t', tab2 + 1) == std::string_view::npos;
    std::uint32_t id = 0;
    if (ok) {
      std::string_view idText = line.substr(0, tab1);
      ok = !idText.empty() && idText.size() <= 9;
      for (char c : idText) {
        ok = ok && c >= '0' && c <= '9';
        id = id * 10 + static_cast<std::uint32_t>(c - '0');
      }
    }
    StringTableEntry entry;
    ok = ok && unescape(line.substr(tab1 + 1, tab2 - tab1 - 1), entry.english) &&
         unescape(line.substr(tab2 + 1), entry.german) && !table.contains(id);
    if (!ok) {
      if (badLine) *badLine = lineNo;
      return std::nullopt;
    }
    table.emplace(id, std::move(entry));
  }
  return table;
}

bool InstallStringTable(std::string_view text) {
  auto parsed = ParseStringTable(text);
  if (!parsed) return false;
  auto table = std::make_shared<const StringTable>(std::move(*parsed));
  std::lock_guard lock(g_tableMutex);
  g_table = std::move(table);
  return true;
}

Language LanguageFromLocale() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) {
      std::string_view v(value);
      return v.starts_with("de") ? Language::German : Language::English;
    }
  }
  return Language::English;
}

void SetLanguage(Language language) {
  g_language = language;
}

Language CurrentLanguage() {
  return g_language;
}

std::string LoadString(std::uint32_t id) {
  return LoadString(id, g_language);
}

std::string LoadString(std::uint32_t id, Language language) {
  auto table = currentTable();
  auto it = table->find(id);
  if (it == table->end()) return {};
  return language == Language::German ? it->second.german : it->second.english;
}
