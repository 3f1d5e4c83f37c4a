#include "tests/dialogs/text_fit.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>
#include <cmath>
#include <vector>

namespace textfit {
namespace {

// QLineEdit keeps this many pixels free on each side of its text.
constexpr int kLineEditHorizontalMargin = 2;

QString Name(const QWidget& widget) {
  return widget.objectName().isEmpty() ? QString::fromLatin1(widget.metaObject()->className())
                                       : widget.objectName();
}

QString SizeText(QSize size) {
  return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

QString Unreadable(const QWidget& widget, const QString& text, QSize needed, QSize room) {
  return QStringLiteral("%1 \"%2\": needs %3, has %4")
      .arg(Name(widget), QString(text).replace('\n', QStringLiteral("\\n")), SizeText(needed),
           SizeText(room));
}

bool Fits(QSize needed, QSize room) {
  return needed.width() <= room.width() && needed.height() <= room.height();
}

// Controls in a scroll area's viewport scroll into view by design; their place is not checked.
bool Scrolled(const QWidget& widget, const QWidget& dialog) {
  for (const QWidget* p = widget.parentWidget(); p != nullptr && p != &dialog;
       p = p->parentWidget()) {
    if (qobject_cast<const QAbstractScrollArea*>(p) != nullptr) return true;
  }
  return false;
}

// The room a static's text takes, drawn as QLabel draws it.
QSize LabelTextSize(const QLabel& label, int width) {
  const QString text = label.text();
  const bool rich = label.textFormat() == Qt::RichText ||
                    (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
  if (rich) {
    QTextDocument document;
    document.setDefaultFont(label.font());
    document.setDocumentMargin(0);
    document.setHtml(text);
    if (label.wordWrap()) document.setTextWidth(width);
    return QSize(static_cast<int>(std::ceil(document.idealWidth())),
                 static_cast<int>(std::ceil(document.size().height())));
  }
  const QFontMetrics metrics(label.font());
  // A static shows '&' as a mnemonic only when it labels another control.
  const int flags = label.buddy() != nullptr ? Qt::TextShowMnemonic : 0;
  if (!label.wordWrap()) return metrics.size(flags, text);
  return metrics
      .boundingRect(QRect(0, 0, width, 1 << 20),
                    flags | Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text)
      .size();
}

QString LabelProblem(const QLabel& label) {
  QRect room = label.contentsRect();
  room.adjust(label.margin(), label.margin(), -label.margin(), -label.margin());
  int indent = label.indent();
  if (indent < 0 && label.frameWidth() > 0) {
    indent = QFontMetrics(label.font()).horizontalAdvance(QLatin1Char('x')) / 2;
  }
  if (indent > 0) room.setWidth(room.width() - indent);
  const QSize needed = LabelTextSize(label, room.width());
  return Fits(needed, room.size()) ? QString()
                                   : Unreadable(label, label.text(), needed, room.size());
}

QString ButtonProblem(const QAbstractButton& button) {
  const QStyle* style = button.style();
  QStyleOptionButton option;
  option.initFrom(&button);
  option.text = button.text();
  QSize text = QFontMetrics(button.font()).size(Qt::TextShowMnemonic, button.text());
  if (!button.icon().isNull()) {
    option.icon = button.icon();
    option.iconSize = button.iconSize();
    text = QSize(text.width() + button.iconSize().width() + 4,
                 std::max(text.height(), button.iconSize().height()));
  }
  QSize needed;
  if (qobject_cast<const QRadioButton*>(&button) != nullptr) {
    needed = style->sizeFromContents(QStyle::CT_RadioButton, &option, text, &button);
  } else if (qobject_cast<const QCheckBox*>(&button) != nullptr) {
    needed = style->sizeFromContents(QStyle::CT_CheckBox, &option, text, &button);
  } else {
    // A push button's text sits inside its frame, and across also inside the style's margin
    // (the room the common style gives it, without the least width some styles add for looks).
    const auto* push = qobject_cast<const QPushButton*>(&button);
    int frame = 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &button);
    if (push != nullptr && (push->autoDefault() || push->isDefault())) {
      option.features |= QStyleOptionButton::AutoDefaultButton;
      frame += 2 * style->pixelMetric(QStyle::PM_ButtonDefaultIndicator, &option, &button);
    }
    needed =
        text + QSize(frame + style->pixelMetric(QStyle::PM_ButtonMargin, &option, &button), frame);
  }
  return Fits(needed, button.size()) ? QString()
                                     : Unreadable(button, button.text(), needed, button.size());
}

QString GroupBoxProblem(const QGroupBox& box) {
  QStyleOptionGroupBox option;
  option.initFrom(&box);
  option.text = box.title();
  option.lineWidth = 1;
  option.midLineWidth = 0;
  option.textAlignment = box.alignment();
  option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
  if (box.isFlat()) option.features |= QStyleOptionFrame::Flat;
  const QRect label =
      box.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &box);
  // The style gives the title the room it needs; it must lie within the box.
  if (box.rect().contains(label)) return {};
  return Unreadable(box, box.title(), label.size(), box.rect().intersected(label).size());
}

// A read-only field shows a fixed text, which must be readable without scrolling through it.
QString LineEditProblem(const QLineEdit& edit) {
  QStyleOptionFrame option;
  option.initFrom(&edit);
  option.rect = edit.rect();
  option.lineWidth =
      edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit) : 0;
  option.midLineWidth = 0;
  option.state |= QStyle::State_Sunken;
  QRect room = edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit);
  room = room.marginsRemoved(edit.textMargins());
  room.adjust(kLineEditHorizontalMargin, 0, -kLineEditHorizontalMargin, 0);
  const QFontMetrics metrics(edit.font());
  const QSize needed(metrics.horizontalAdvance(edit.displayText()), metrics.height());
  return Fits(needed, room.size()) ? QString()
                                   : Unreadable(edit, edit.displayText(), needed, room.size());
}

// A list shows whole lines (a partly shown line is cut), evenly spaced, each line as tall as its
// text, and scrolls far enough to bring the end of its longest line into view.
QStringList ListProblems(const QListWidget& list) {
  QStringList problems;
  const QRect viewport = list.viewport()->rect();
  const QFontMetrics metrics(list.font());
  for (int i = 0; i < list.count(); ++i) {
    const QListWidgetItem* item = list.item(i);
    const QRect row = list.visualItemRect(item);
    const int textWidth = metrics.horizontalAdvance(item->text());
    const QSize needed(textWidth, metrics.height());
    if (row.height() != list.visualItemRect(list.item(0)).height()) {
      problems << QStringLiteral("%1: line %2 is %3 pixels high, line 1 %4")
                      .arg(Name(list))
                      .arg(i + 1)
                      .arg(row.height())
                      .arg(list.visualItemRect(list.item(0)).height());
    }
    if (row.height() < needed.height() ||
        (row.intersects(viewport) &&
         (row.top() < viewport.top() || row.bottom() > viewport.bottom()))) {
      problems << Unreadable(list, item->text(), needed, row.intersected(viewport).size());
    }
    if (textWidth > viewport.width() + list.horizontalScrollBar()->maximum()) {
      problems << Unreadable(
          list, item->text(), needed,
          QSize(viewport.width() + list.horizontalScrollBar()->maximum(), row.height()));
    }
  }
  return problems;
}

struct Placed {
  const QWidget* widget;
  QRect rect;  // in the dialog's coordinates
};

}  // namespace

QStringList UnreadableTexts(const QWidget& dialog) {
  QStringList problems;
  std::vector<Placed> placed;
  for (const QWidget* widget : dialog.findChildren<QWidget*>()) {
    if (!widget->isVisibleTo(&dialog) || widget->size().isEmpty()) continue;
    QString problem;
    bool overlapChecked = true;
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
      if (label->text().isEmpty()) continue;
      problem = LabelProblem(*label);
    } else if (qobject_cast<const QPushButton*>(widget) != nullptr ||
               qobject_cast<const QRadioButton*>(widget) != nullptr ||
               qobject_cast<const QCheckBox*>(widget) != nullptr) {
      const auto* button = static_cast<const QAbstractButton*>(widget);
      if (button->text().isEmpty()) continue;
      problem = ButtonProblem(*button);
    } else if (const auto* box = qobject_cast<const QGroupBox*>(widget)) {
      if (box->title().isEmpty()) continue;
      problem = GroupBoxProblem(*box);
      overlapChecked = false;  // a group box lies around the controls it groups
    } else if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
      if (!edit->isReadOnly() || edit->text().isEmpty()) continue;
      problem = LineEditProblem(*edit);
    } else if (const auto* list = qobject_cast<const QListWidget*>(widget)) {
      problems << ListProblems(*list);
    } else {
      continue;
    }
    if (!problem.isEmpty()) problems << problem;
    if (Scrolled(*widget, dialog)) continue;
    const QRect rect(widget->mapTo(&dialog, QPoint(0, 0)), widget->size());
    if (!dialog.rect().contains(rect)) {
      problems << QStringLiteral("%1 lies partly outside the dialog: %2,%3 %4 in %5")
                      .arg(Name(*widget))
                      .arg(rect.x())
                      .arg(rect.y())
                      .arg(SizeText(rect.size()), SizeText(dialog.size()));
    }
    if (overlapChecked) placed.push_back({widget, rect});
  }
  for (std::size_t i = 0; i < placed.size(); ++i) {
    for (std::size_t j = i + 1; j < placed.size(); ++j) {
      const QWidget* a = placed[i].widget;
      const QWidget* b = placed[j].widget;
      // A control and one inside it (a field's own parts) do not count as overlapping.
      if (a->isAncestorOf(b) || b->isAncestorOf(a)) continue;
      if (placed[i].rect.intersects(placed[j].rect)) {
        problems << QStringLiteral("%1 and %2 overlap").arg(Name(*a), Name(*b));
      }
    }
  }
  return problems;
}

}  // namespace textfit
