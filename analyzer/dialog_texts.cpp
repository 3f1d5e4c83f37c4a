#include "analyzer/dialog_texts.h"

#include "platform/winapi/format_text.h"
#include "platform/winapi/string_table.h"

namespace orbitrace {
namespace {

struct Caption {
  int id;
  const char* german;
  const char* english;
};

constexpr Caption kCaptions[] = {
    {1024, "&SignData importieren...", "&Import SignData..."},
    {1026, "Sign&Data importieren...", "Import Sign&Data..."},
    {1003, "Unterschrift er&fassen...", "&Capture signature..."},
    {1004, "&Unterschrift erfassen...", "Capture si&gnature..."},
    {1029, "&Analysieren...", "&Analyze..."},
    {1010, "&Beschl./Druck...", "Vel./Press&ure..."},
    {1008, "V&isualisieren...", "&Visualize..."},
    {1005, "Vergleich&en", "Co&mpare"},
    {1062,
     "&3D zur\xC3\xBC"
     "cksetzen",
     "Reset &3D"},
    {1070, "volle D&ynamik", "Full D&ynamic"},
    {1075, "volle Ska&lierung", "Full Scalin&g"},
    {2, "Beenden", "Exit"},
    {kLabelRate1, "A&btastrate:", "&Sample rate:"},
    {kLabelRate2, "Abtast&rate:", "Sample &rate:"},
    {kLabelThickness, "Strichst\xC3\xA4r&ke:", "Thickness:"},
    {kLabelBackground, "&Hintergrund:", "Backgr&ound:"},
};

// The framework's data-exchange texts (its string ids 0xF110 and 0xF112).
constexpr std::uint32_t kParseIntId = 0xF110;
constexpr std::uint32_t kParseIntRangeId = 0xF112;

}  // namespace

std::string ControlCaption(int id) {
  const bool german = CurrentLanguage() == Language::German;
  for (const Caption& c : kCaptions) {
    if (c.id == id) return german ? c.german : c.english;
  }
  return {};
}

std::string EnterIntegerText() {
  return LoadString(kParseIntId);
}

std::string EnterIntegerInRangeText(int low, int high) {
  return FormatText(LoadString(kParseIntRangeId), {low, high});
}

}  // namespace orbitrace
