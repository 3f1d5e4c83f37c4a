#include "platform/pdflib/component_signatures.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "platform/pdflib/document.h"
#include "platform/pdflib/page_geometry.h"
#include "platform/pdflib/stream_data.h"
#include "platform/pdflib/value_budget.h"

namespace pdflib {
namespace {

constexpr const char* kCatalogKey = "/ondrevikFolvane";
constexpr long long kFormatVersion = 1;

bool IsSignature(QPDFObjectHandle entry) {
  if (!entry.isDictionary()) return false;
  QPDFObjectHandle data = entry.getKey("/SignData");
  return data.isStream() || data.isString();
}

int ToInt(double value) {
  if (!std::isfinite(value)) return 0;
  return static_cast<int>(std::clamp(std::round(value), double{INT_MIN}, double{INT_MAX}));
}

}  // namespace

using SharedBytes = std::shared_ptr<const std::string>;

// One kind of value of the signatures (/SignData or /Info), read in the signatures' order
// against a budget for the whole document (value_budget.h): each value is charged its decoded
// bytes, a value that does not decode the bytes decoded until that was found.
class BudgetedValues {
 public:
  enum class State { kBytes, kAbsent, kUnreadable };
  struct Value {
    State state = State::kUnreadable;
    SharedBytes bytes;
  };

  BudgetedValues(const char* key, std::size_t entryCap, std::size_t budget)
      : key_(key), budget_(entryCap, budget) {}

  // The value of signature `index`, reading the values before it first.
  const Value& At(const std::vector<QPDFObjectHandle>& signatures, std::size_t index) {
    while (values_.size() <= index) values_.push_back(Read(signatures[values_.size()]));
    return values_[index];
  }

  std::size_t decoded() const { return decoded_; }

 private:
  Value Read(QPDFObjectHandle signature) {
    Value value;
    QPDFObjectHandle object;
    try {
      object = signature.getKey(key_);
    } catch (const std::exception&) {
      return value;
    }
    if (object.isNull()) {
      value.state = State::kAbsent;
      return value;
    }
    if (!object.isStream() && !object.isString()) return value;
    SharedBytes bytes = budget_.Take(
        object.isIndirect() ? std::optional<QPDFObjGen>(object.getObjGen()) : std::nullopt,
        [&](std::size_t cap, std::size_t& charge) {
          std::size_t produced = 0;
          SharedBytes decoded = Decode(object, cap, produced);
          decoded_ += produced;
          charge = produced;
          return decoded;
        },
        [](const std::string& kept) { return kept.size(); });
    if (!bytes) return value;
    value.state = State::kBytes;
    value.bytes = std::move(bytes);
    return value;
  }

  static SharedBytes Decode(QPDFObjectHandle object, std::size_t cap, std::size_t& produced) {
    produced = 0;
    try {
      if (object.isString()) {
        std::string text = object.getStringValue();
        produced = text.size();
        if (text.size() > cap) return nullptr;
        return std::make_shared<const std::string>(std::move(text));
      }
      std::optional<std::string> data = DecodedStreamData(object, cap, produced);
      if (!data) return nullptr;
      return std::make_shared<const std::string>(std::move(*data));
    } catch (const std::exception&) {
      return nullptr;
    }
  }

  const char* key_;
  ValueBudget<std::string> budget_;
  std::size_t decoded_ = 0;
  std::vector<Value> values_;  // of the signatures read so far, in their order
};

struct ComponentSignatures::Impl {
  std::unique_ptr<Document> document;
  std::vector<QPDFObjectHandle> signatures;
  std::map<QPDFObjGen, int> pageNumbers;  // page object -> page number from 1
  BudgetedValues signData{"/SignData", kMaxComponentSignData, kMaxComponentSignDataTotal};
  BudgetedValues info{"/Info", kMaxComponentInfo, kMaxComponentInfoTotal};

  void Load() {
    QPDF* qpdf = document->qpdf();
    if (!qpdf) return;
    QPDFObjectHandle entry = qpdf->getRoot().getKey(kCatalogKey);
    if (!entry.isDictionary()) return;
    QPDFObjectHandle version = entry.getKey("/Version");
    if (!version.isInteger() || version.getIntValue() != kFormatVersion) return;
    QPDFObjectHandle list = entry.getKey("/Signatures");
    if (!list.isArray()) return;
    const int n = std::min(list.getArrayNItems(), static_cast<int>(kMaxComponentSignatures));
    for (int i = 0; i < n; ++i) {
      QPDFObjectHandle item = list.getArrayItem(i);
      if (IsSignature(item)) signatures.push_back(item);
    }
    const auto& pages = document->pages();
    for (std::size_t i = 0; i < pages.size(); ++i) {
      if (pages[i].isIndirect()) pageNumbers.emplace(pages[i].getObjGen(), static_cast<int>(i) + 1);
    }
  }

  bool Has(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < signatures.size();
  }
  QPDFObjectHandle* At(int index) {
    return Has(index) ? &signatures[static_cast<std::size_t>(index)] : nullptr;
  }
};

ComponentSignatures::ComponentSignatures(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ComponentSignatures::~ComponentSignatures() = default;

std::unique_ptr<ComponentSignatures> ComponentSignatures::OpenFile(const std::string& utf8Path) {
  try {
    auto impl = std::make_unique<Impl>();
    impl->document = Document::OpenFile(utf8Path, "");
    if (!impl->document) return nullptr;
    impl->Load();
    return std::unique_ptr<ComponentSignatures>(new ComponentSignatures(std::move(impl)));
  } catch (const std::exception&) {
    return nullptr;
  }
}

std::unique_ptr<ComponentSignatures> ComponentSignatures::OpenBytes(std::string bytes) {
  try {
    auto impl = std::make_unique<Impl>();
    impl->document = Document::OpenBytes(std::move(bytes), "");
    if (!impl->document) return nullptr;
    impl->Load();
    return std::unique_ptr<ComponentSignatures>(new ComponentSignatures(std::move(impl)));
  } catch (const std::exception&) {
    return nullptr;
  }
}

int ComponentSignatures::Count() const {
  return static_cast<int>(impl_->signatures.size());
}

ComponentFetch ComponentSignatures::SignData(int index, std::vector<std::uint8_t>& out) {
  if (!impl_->Has(index)) return ComponentFetch::kNoSuchSignature;
  try {
    const auto& value = impl_->signData.At(impl_->signatures, static_cast<std::size_t>(index));
    if (value.state != BudgetedValues::State::kBytes) return ComponentFetch::kUnreadable;
    // Copied as bytes of one type, in one move: a large block element by element, or zeroed
    // first, costs several times more.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(value.bytes->data());
    out.assign(bytes, bytes + value.bytes->size());
    return ComponentFetch::kOk;
  } catch (const std::exception&) {
    return ComponentFetch::kUnreadable;
  }
}

ComponentFetch ComponentSignatures::Info(int index, std::optional<std::string>& out) {
  if (!impl_->Has(index)) return ComponentFetch::kNoSuchSignature;
  try {
    const auto& value = impl_->info.At(impl_->signatures, static_cast<std::size_t>(index));
    switch (value.state) {
      case BudgetedValues::State::kAbsent:
        out.reset();
        return ComponentFetch::kOk;
      case BudgetedValues::State::kBytes:
        out = *value.bytes;
        return ComponentFetch::kOk;
      case BudgetedValues::State::kUnreadable:
        break;
    }
    return ComponentFetch::kUnreadable;
  } catch (const std::exception&) {
    return ComponentFetch::kUnreadable;
  }
}

std::size_t ComponentSignatures::DecodedBytes() const {
  return impl_->signData.decoded() + impl_->info.decoded();
}

ComponentFetch ComponentSignatures::Place(int index, ComponentSignaturePlace& out) {
  QPDFObjectHandle* signature = impl_->At(index);
  if (!signature) return ComponentFetch::kNoSuchSignature;
  out = {};
  try {
    QPDFObjectHandle page = signature->getKey("/P");
    const auto rect = ReadRect(signature->getKey("/Rect"));
    if (!page.isIndirect() || !rect) return ComponentFetch::kOk;
    const auto found = impl_->pageNumbers.find(page.getObjGen());
    if (found == impl_->pageNumbers.end()) return ComponentFetch::kOk;
    QPDFObjectHandle pageObject =
        impl_->document->pages()[static_cast<std::size_t>(found->second) - 1];
    const PdfRect visible = VisiblePageBox(pageObject);
    const double field[4] = {rect->llx, rect->lly, rect->urx, rect->ury};
    const double area[4] = {visible.llx, visible.lly, visible.urx, visible.ury};
    const ViewRectangle view = UserSpaceToView(field, area, PageRotationDegrees(pageObject));
    out.page = found->second;
    out.left = ToInt(view.left);
    out.top = ToInt(view.top);
    out.right = ToInt(view.right);
    out.bottom = ToInt(view.bottom);
    return ComponentFetch::kOk;
  } catch (const std::exception&) {
    out = {};
    return ComponentFetch::kOk;
  }
}

ViewRectangle UserSpaceToView(const double rect[4], const double visible[4], int rotation) {
  const double width = visible[2] - visible[0];
  const double height = visible[3] - visible[1];
  // The rectangle from the unturned page's top left corner, y down.
  const double x0 = std::min(rect[0], rect[2]) - visible[0];
  const double x1 = std::max(rect[0], rect[2]) - visible[0];
  const double y0 = visible[3] - std::max(rect[1], rect[3]);
  const double y1 = visible[3] - std::min(rect[1], rect[3]);
  switch (rotation) {
    case 90:  // (x, y) -> (height - y, x)
      return {height - y1, x0, height - y0, x1};
    case 180:  // (x, y) -> (width - x, height - y)
      return {width - x1, height - y1, width - x0, height - y0};
    case 270:  // (x, y) -> (y, width - x)
      return {y0, width - x1, y1, width - x0};
    default:
      return {x0, y0, x1, y1};
  }
}

}  // namespace pdflib
