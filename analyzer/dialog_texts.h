#pragma once
// The captions of the main dialog's controls in German and English, as its two templates hold
// them; the language is the string table's. Message texts come from the string table.

#include <string>

namespace orbitrace {

// Labels beside controls that have no id of their own in the template.
inline constexpr int kLabelRate1 = -1071;
inline constexpr int kLabelRate2 = -1072;
inline constexpr int kLabelThickness = -1001;
inline constexpr int kLabelBackground = -1063;

// The caption of control `id` (or of one of the labels above) in the current language; empty
// for an id without caption.
std::string ControlCaption(int id);

// The data-exchange messages of the integer field (the framework's own texts).
std::string EnterIntegerText();
std::string EnterIntegerInRangeText(int low, int high);

}  // namespace orbitrace
