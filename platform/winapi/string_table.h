#pragma once
// Texts by numeric id, in a German (1031) and an English (1033) table, as the programs' resources
// hold them. Each program installs its own table once at start; the language follows the user's
// locale unless a caller (the tests) forces one.
//
// Table text format, one entry per line:  <id> TAB <English text> TAB <German text>
// Empty lines and lines starting with '#' are skipped. In the texts, \n, \t and \\ stand for a
// line feed, a tab and a backslash.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

enum class Language : std::uint16_t { German = 1031, English = 1033 };

struct StringTableEntry {
  std::string english;
  std::string german;
};

using StringTable = std::map<std::uint32_t, StringTableEntry>;

// Parses a table in the format above; a malformed line gives std::nullopt and its line number.
std::optional<StringTable> ParseStringTable(std::string_view text, int* badLine = nullptr);

// Makes `table` the process's string table. Returns false (and keeps the previous table) when
// the text does not parse.
bool InstallStringTable(std::string_view text);

// German when the locale (LC_ALL, LC_MESSAGES, LANG, in that order) starts with "de", else English.
Language LanguageFromLocale();
void SetLanguage(Language language);
Language CurrentLanguage();

// The text of `id` in the current language, or an empty text when the table has none.
std::string LoadString(std::uint32_t id);
std::string LoadString(std::uint32_t id, Language language);
