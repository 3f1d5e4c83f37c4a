/*
 * Sorts a field's kids into widgets and fields of their own, looking each one up through `follow`.
 */
#include "verify/pdf/field_widgets.h"

bool IsWidgetAnnotation(const PdfObject& object) {
  const PdfObject* subtype = object.FindSet("Subtype");
  return object.isDictionary() && !object.isStream && subtype && subtype->isName("Widget");
}

std::set<int> FieldWidgets(int number, const PdfObject& field,
                           const std::function<const PdfObject*(const PdfObject&)>& follow) {
  std::set<int> widgets;
  bool hasKids = false;
  if (const PdfObject* kids = field.FindSet("Kids"); kids && kids->isArray()) {
    for (const PdfObject& kid : kids->items) {
      const PdfObject* widget = kid.isReference() ? follow(kid) : nullptr;
      if (!widget || widget->FindSet("T")) continue;  // a field of its own
      // Set even for a kid that turns out to be no widget, so such a kid still keeps the field
      // from counting as its own.
      hasKids = true;
      if (IsWidgetAnnotation(*widget)) widgets.insert(kid.number);
    }
  }
  if (!hasKids && IsWidgetAnnotation(field)) widgets.insert(number);
  return widgets;
}
