#include "platform/controls/names_kept_whole.h"

namespace controls {
namespace {

// Where a name may begin: the start of the text, or after a blank, an opening bracket or a
// quote.
bool NameMayFollow(const QString& text, qsizetype slash) {
  if (slash == 0) return true;
  const QChar before = text[slash - 1];
  return before.isSpace() || before == u'(' || before == u'[' || before == u'<' || before == u'{' ||
         before == u'"' || before == u'\'' || before == u',';
}

}  // namespace

QString NamesKeptWhole(const QString& text) {
  QString shown;
  shown.reserve(text.size() + text.size() / 16);
  for (qsizetype i = 0; i < text.size(); ++i) {
    shown += text[i];
    if (text[i] != u'/' || i + 1 >= text.size()) continue;
    if (text[i + 1].isLetterOrNumber() && NameMayFollow(text, i)) shown += QChar(kWordJoiner);
  }
  return shown;
}

QString WithoutJoiners(QString text) {
  return text.remove(QChar(kWordJoiner));
}

}  // namespace controls
