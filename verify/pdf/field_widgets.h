#pragma once
// The widget annotations of a form field, as the check of a signing update and the comparison
// of what is drawn both take them: a field's kids that are no fields (no /T) are its widgets
// when they are widget annotation dictionaries, and a field with no such kids is its own widget
// when it is one. A kid of any other kind (a stream, a dictionary without /Subtype /Widget) is
// no widget, whatever the field's /Kids say.

#include <functional>
#include <set>

#include "verify/pdf/pdf_object.h"

// A widget annotation dictionary: /Subtype /Widget, and no stream.
bool IsWidgetAnnotation(const PdfObject& object);

// The object numbers of the widgets of `field` (object `number`). `follow` gives the object a
// kid refers to (nullptr when there is none).
std::set<int> FieldWidgets(int number, const PdfObject& field,
                           const std::function<const PdfObject*(const PdfObject&)>& follow);
