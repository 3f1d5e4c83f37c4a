#pragma once
// The texts of form field values held in streams (long text) and strings, read once per
// document and against one budget for the document.
//
// A few kilobytes of a file can name a stream that inflates to gigabytes, and many fields can
// name the same stream. Each stream is therefore decoded at most once (its failure is kept as
// well), one value is read up to kMaxFieldValueBytes decoded bytes, and the values of the
// fields are charged in field order against kMaxFieldValueTotal: a value that several fields
// name is charged for each of them, as each hands its text out again. A value that does not
// decode, passes its cap, or would pass the budget cannot be given, and neither can any value
// after one that passed the budget. The order makes the outcome the same whichever field is
// asked for first.

#include <cstddef>
#include <functional>
#include <memory>
#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <string>
#include <vector>

#include "platform/pdflib/field_record.h"
#include "platform/pdflib/value_budget.h"

namespace pdflib {

inline constexpr std::size_t kMaxFieldValueBytes = std::size_t{16} << 20;
inline constexpr std::size_t kMaxFieldValueTotal = std::size_t{64} << 20;

// The text of a PDF text string's bytes (PDFDocEncoding, or UTF-16BE / UTF-8 with a byte-order
// mark).
std::u16string TextOfStringBytes(const std::string& bytes);

class StreamFieldValues {
 public:
  struct Value {
    // The field's inherited /V is a stream or a string (never for a signature field): its text
    // is read within the budget.
    bool budgeted = false;
    // The value's text; null when it cannot be given.
    std::shared_ptr<const std::u16string> text;
  };

  StreamFieldValues(std::size_t valueCap = kMaxFieldValueBytes,
                    std::size_t budget = kMaxFieldValueTotal)
      : budget_(valueCap, budget) {}

  // A field's /V as the document's reading gives it (null when it cannot).
  using ValueOf = std::function<QPDFObjectHandle(const FieldRecord&)>;

  // The value of fields[index], reading the values of the fields before it first. `fields`
  // must be the same list on every call (it may have grown).
  const Value& At(const std::vector<FieldRecord>& fields, std::size_t index,
                  const ValueOf& valueOf);

  // The bytes the stream filters have produced so far: a stream that several fields name is
  // decoded once.
  std::size_t decodedBytes() const { return decoded_; }

 private:
  using SharedText = std::shared_ptr<const std::u16string>;

  Value read(const FieldRecord& field, const ValueOf& valueOf);
  // Each value is charged the larger of the bytes its filters produced and the bytes of the
  // text kept for it; a value that does not decode, what was decoded until that was found.
  SharedText decode(QPDFObjectHandle stream, std::size_t cap, std::size_t& charge);
  SharedText textOf(QPDFObjectHandle string, std::size_t cap, std::size_t& charge);

  ValueBudget<std::u16string> budget_;
  std::size_t decoded_ = 0;
  std::vector<Value> values_;  // of the fields read so far, in their order
};

}  // namespace pdflib
