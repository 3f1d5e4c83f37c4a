#pragma once
// Qt's own texts (the standard buttons of message boxes, the file, colour and print dialogs) in
// the language the program speaks: the translations that Qt ships, loaded beside the program's
// string table.

#include "platform/winapi/string_table.h"

// Installs Qt's translation for `language` into the running application, replacing one that an
// earlier call installed; English needs none. Returns false when Qt's translation for the
// language cannot be loaded: Qt's texts then stay English.
bool InstallQtTranslations(Language language);
