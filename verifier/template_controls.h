#pragma once
// Controls of the verifier's dialog templates, placed in dialog units and named by their
// template ids, as the dialogs build them.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "graph/dialog_units.h"

namespace dokmora {

// A static text, wrapped and aligned to its top left corner.
inline QLabel* TemplateStatic(QWidget* parent, const QString& text, int x, int y, int w, int h) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setGeometry(graph::DialogUnitsRect(parent, x, y, w, h));
  return label;
}

// A push button that Enter does not press unless it is made the default button.
inline QPushButton* TemplateButton(QWidget* parent, const char* id, const QString& text, int x,
                                   int y, int w, int h) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(id);
  button->setGeometry(graph::DialogUnitsRect(parent, x, y, w, h));
  button->setAutoDefault(false);
  return button;
}

inline QLineEdit* TemplateEdit(QWidget* parent, const char* id, int x, int y, int w, int h) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(id);
  edit->setGeometry(graph::DialogUnitsRect(parent, x, y, w, h));
  return edit;
}

}  // namespace dokmora
