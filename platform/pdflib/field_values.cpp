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

const StreamFieldValues::Value& StreamFieldValues::At(const std::vector<FormField>& fields,
                                                      std::size_t index) {
  while (values_.size() <= index) values_.push_back(read(fields[values_.size()]));
  return values_[index];
}

StreamFieldValues::Value StreamFieldValues::read(const FormField& field) {
  Value value;
  QPDFObjectHandle object;
  try {
    // A signature field's value is its dictionary, never read as text.
    if (FieldTypeCode(field) == DPL_FIELD_SIGNATURE) return value;
    QPDFObjectHandle holder = InheritedFieldHolder(field, "/V");
    if (holder.isNull()) return value;
    object = holder.getKey("/V");
    if (!object.isStream() && !object.isString()) return value;
  } catch (const std::exception&) {
    return value;
  }
  value.budgeted = true;
  const std::size_t remaining = budget_ - spent_;
  std::size_t charge = 0;
  SharedText text;
  // Streams are indirect objects; one that is not (qpdf never makes one) is simply not kept.
  std::optional<QPDFObjGen> id;
  if (object.isIndirect()) id = object.getObjGen();
  const auto cached = id ? cache_.find(*id) : cache_.end();
  if (cached != cache_.end()) {
    text = cached->second;
    if (text) charge = text->size() * sizeof(char16_t);
  } else if (remaining == 0) {
    return value;  // the budget is spent: nothing more is decoded
  } else {
    // Caps only shrink as the budget is spent: a value that did not decode within one never
    // decodes within a later one, so failures are kept as well. A string is read as it
    // stands: a long one, named by many fields, costs as much as a stream would.
    text = object.isString() ? textOf(object, std::min(valueCap_, remaining), charge)
                             : decode(object, std::min(valueCap_, remaining), charge);
    // A text the budget cannot take is never handed out, so it is not kept either.
    if (charge > remaining) text.reset();
    if (id) cache_.emplace(*id, text);
  }
  if (charge > remaining) {
    spent_ = budget_;  // spent: no value after this one is read
    return value;
  }
  spent_ += charge;
  value.text = std::move(text);
  return value;
}

StreamFieldValues::SharedText StreamFieldValues::textOf(QPDFObjectHandle string, std::size_t cap,
                                                        std::size_t& charge) {
  SharedText text;
  try {
    const std::string bytes = string.getStringValue();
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
  charge = text ? std::max(produced, text->size() * sizeof(char16_t)) : produced;
  return text;
}

}  // namespace pdflib
