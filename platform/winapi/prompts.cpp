#include "platform/winapi/prompts.h"

#include "platform/winapi/string_table.h"

std::vector<int> MessageBoxButtons(unsigned type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return {IDOK, IDCANCEL};
    case 0x2:
      return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
      return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
      return {IDYES, IDNO};
    case MB_RETRYCANCEL:
      return {IDRETRY, IDCANCEL};
    default:
      return {IDOK};
  }
}

int MessageBoxDefaultButton(unsigned type) {
  std::vector<int> buttons = MessageBoxButtons(type);
  std::size_t index = 0;
  if ((type & MB_DEFMASK) == MB_DEFBUTTON2) index = 1;
  if ((type & MB_DEFMASK) == MB_DEFBUTTON3) index = 2;
  return index < buttons.size() ? buttons[index] : buttons.front();
}

int ShowStringMessage(IPrompts& prompts, std::uint32_t textId, unsigned type) {
  return ShowProductMessage(prompts, LoadString(textId), type);
}

int ShowProductMessage(IPrompts& prompts, std::string_view text, unsigned type) {
  return prompts.ShowMessage(text, LoadString(kProductNameStringId), type);
}
