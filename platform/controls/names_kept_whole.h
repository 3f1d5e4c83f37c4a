#pragma once
// How a text that names PDF objects by their names ("/ByteRange", "/Contents") is shown in a box
// that wraps its lines: a name is never broken after its slash. The line breaking of Unicode,
// which Qt follows, may break after a slash; a word joiner (U+2060, which shows as nothing) after
// the slash of each name keeps the name on one line. Only for showing: the stored text, which
// the field checker prints and the tests read, stays as it is.

#include <QString>

namespace controls {

inline constexpr char16_t kWordJoiner = u'\u2060';

// `text` with a word joiner after the slash of each name: a slash at the start of the text or
// after a blank or an opening bracket or quote, and followed by a letter or digit. A slash
// between words ("and/or", "a/b") and one already joined are left alone.
QString NamesKeptWhole(const QString& text);

// The text without the word joiners that NamesKeptWhole adds: what a label shows, as stored.
QString WithoutJoiners(QString text);

}  // namespace controls
