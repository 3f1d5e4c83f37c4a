/*
 * Turns the string and stream values of form fields into UTF-16 text, strictly in field order. At
 * extends a stored list of results up to the field asked for, and read decides whether a field's
 * value counts against the budget. If it does, the budget is given a loader, textOf or decode,
 * which reports its cost through `charge` even when it yields no text.
 */
#include "platform/pdflib/field_values.h"

#include <algorithm>
#include <optional>

#include "platform/pdflib/dpl.h"
#include "platform/pdflib/stream_data.h"
#include "platform/pdflib/text_conversion.h"

namespace pdflib {

std::u16string TextOfStringBytes(const std::string& bytes) {
  return ToUtf16(QPDFObjectHandle::newString(bytes).getUTF8Value());
}

// Asking for index 4 first reads fields 0 to 4; index 2 is then answered from the list. `index`
// must lie within `fields`. The reference points into a vector, so a later call that reads further
// fields can invalidate it.
const StreamFieldValues::Value& StreamFieldValues::At(const std::vector<FieldRecord>& fields,
                                                      std::size_t index, const ValueOf& valueOf) {
  while (values_.size() <= index) values_.push_back(read(fields[values_.size()], valueOf));
  return values_[index];
}

StreamFieldValues::Value StreamFieldValues::read(const FieldRecord& field, const ValueOf& valueOf) {
  Value value;
  QPDFObjectHandle object;
  // A signature field's value is its dictionary, never read as text.
  if (field.type == DPL_FIELD_SIGNATURE) return value;
  if (field.value.kind != FieldValueRef::Kind::kStream &&
      field.value.kind != FieldValueRef::Kind::kString) {
    return value;
  }
  try {
    object = valueOf(field);
    // The record's kind dates from the walk, so the object fetched now is checked again.
    if (!object.isStream() && !object.isString()) return value;
  } catch (const std::exception&) {
    return value;
  }
  // From here on a null text means that the value cannot be given.
  value.budgeted = true;
  // A string is read as it stands: a long one, named by many fields, costs as much as a stream
  // would.
  value.text = budget_.Take(
      object.isIndirect() ? std::optional<QPDFObjGen>(object.getObjGen()) : std::nullopt,
      [&](std::size_t cap, std::size_t& charge) {
        return object.isString() ? textOf(object, cap, charge) : decode(object, cap, charge);
      },
      [](const std::u16string& text) { return text.size() * sizeof(char16_t); });
  return value;
}

StreamFieldValues::SharedText StreamFieldValues::textOf(QPDFObjectHandle string, std::size_t cap,
                                                        std::size_t& charge) {
  SharedText text;
  try {
    const std::string bytes = string.getStringValue();
    // Set before the cap is checked, so a string that is too long is charged too.
    charge = bytes.size();
    if (bytes.size() <= cap) {
      text = std::make_shared<const std::u16string>(TextOfStringBytes(bytes));
      charge = std::max(charge, text->size() * sizeof(char16_t));
    }
  } catch (const std::exception&) {
    text.reset();
  }
  return text;
}

StreamFieldValues::SharedText StreamFieldValues::decode(QPDFObjectHandle stream, std::size_t cap,
                                                        std::size_t& charge) {
  // Declared outside the try, so the count survives a decoder that throws midway.
  std::size_t produced = 0;
  SharedText text;
  try {
    std::optional<std::string> data = DecodedStreamData(stream, cap, produced);
    if (data) text = std::make_shared<const std::u16string>(TextOfStringBytes(*data));
  } catch (const std::exception&) {
    // Past the cap (the decoder stops there) or damaged: what was decoded is still charged.
    text.reset();
  }
  decoded_ += produced;
  // 1,000 decoded ASCII bytes become 2,000 bytes of UTF-16, and 2,000 is charged.
  charge = text ? std::max(produced, text->size() * sizeof(char16_t)) : produced;
  return text;
}

}  // namespace pdflib
