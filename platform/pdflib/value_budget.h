#pragma once
// One document's budget for the decoded values of one kind (form field texts, signing
// component blocks), handed out in a fixed order. A few kilobytes of a file can name a stream
// that inflates to gigabytes, and thousands of entries can name the same one; so each indirect
// value is decoded at most once (its failure is kept as well), within a cap of its own and what
// is left of the budget, and charged again each time it is handed out, as each hands it out
// again. A value that would take the charge past the budget cannot be given, and neither can any
// value after it. Reading in a fixed order makes the outcome the same whichever value is asked
// for first.

#include <algorithm>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <qpdf/QPDFObjGen.hh>

namespace pdflib {

template <typename Kept>
class ValueBudget {
 public:
  using Shared = std::shared_ptr<const Kept>;

  ValueBudget(std::size_t valueCap, std::size_t budget) : valueCap_(valueCap), budget_(budget) {}

  // The value of the object `id` names (nothing for a direct object, which is decoded each time
  // it is asked for), or null when it cannot be given. `decode(cap, charge)` decodes it within
  // `cap` bytes, giving null when it cannot, and sets `charge` to what that cost, a failure
  // included; `keptCharge(kept)` is what handing out a value decoded before costs.
  template <typename Decode, typename KeptCharge>
  Shared Take(std::optional<QPDFObjGen> id, Decode&& decode, KeptCharge&& keptCharge) {
    const std::size_t remaining = budget_ - spent_;
    std::size_t charge = 0;
    Shared value;
    const auto cached = id ? cache_.find(*id) : cache_.end();
    if (cached != cache_.end()) {
      value = cached->second;
      if (value) charge = keptCharge(*value);
    } else if (remaining == 0) {
      return nullptr;  // the budget is spent: nothing more is decoded
    } else {
      // Caps only shrink as the budget is spent: a value that did not decode within one never
      // decodes within a later one, so failures are kept as well.
      value = decode(std::min(valueCap_, remaining), charge);
      // A value the budget cannot take is never handed out, so it is not kept either.
      if (charge > remaining) value.reset();
      if (id) cache_.emplace(*id, value);
    }
    if (charge > remaining) {
      spent_ = budget_;  // spent: no value after this one is read
      return nullptr;
    }
    spent_ += charge;
    return value;
  }

 private:
  std::size_t valueCap_, budget_;
  std::size_t spent_ = 0;
  std::map<QPDFObjGen, Shared> cache_;  // null: the value does not decode
};

}  // namespace pdflib
