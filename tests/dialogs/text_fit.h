#pragma once
// Whether a dialog's texts can be read: every text a user reads on a static, a push button, a
// radio button, a check box, a group box's title or a read-only field fits its control, measured
// with the control's own font against its rectangle (wrapped where the control wraps, with the
// room the style draws around it); every such control lies inside the dialog; no two of them
// overlap; and a list shows its lines whole. Hidden controls and empty texts are left out.

#include <QString>
#include <QStringList>

class QWidget;

namespace textfit {

// One line per text that cannot be read in full, naming the control, its text, the room it
// needs and the room it has; empty when every text fits.
QStringList UnreadableTexts(const QWidget& dialog);

}  // namespace textfit
