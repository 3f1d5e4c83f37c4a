#pragma once
// Texts of the verifier's windows: string-table texts by id, and the texts of the dialog
// templates, which exist in an English and a German form and follow the string table's
// language.

#include <QString>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/controls/ui_text.h"
#include "platform/winapi/format_text.h"
#include "platform/winapi/string_table.h"
#include "verify/shown_text.h"

namespace dokmora {

inline QString Qs(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A text from the file as a label, a window title or a message shows it (verify/shown_text.h).
inline QString ShownQString(const QString& text) {
  return QString::fromStdU16String(ShownText(text.toStdU16String()));
}

// String `id` formatted with `args` (printf-style, safe against a mismatched translation).
inline std::string FormatString(std::uint32_t id, std::initializer_list<FormatArg> args) {
  return FormatText(LoadString(id), args);
}

}  // namespace dokmora
