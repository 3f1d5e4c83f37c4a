#include "platform/pdflib/form_fields.h"

#include <map>
#include <set>

#include "platform/pdflib/dpl.h"

namespace pdflib {
namespace {

constexpr long long kFlagRadio = 1 << 15;
constexpr long long kFlagPushbutton = 1 << 16;

bool isFieldNode(QPDFObjectHandle node) {
  return node.isDictionary() && (node.hasKey("/T") || node.getKey("/Kids").isArray());
}

bool isAnnotation(QPDFObjectHandle node) {
  return node.isDictionary() &&
         (node.getKey("/Subtype").isNameAndEquals("/Widget") || node.hasKey("/Rect"));
}

}  // namespace

// The walk as a machine of small steps, so that it can stop after any field and go on later
// exactly as the whole walk would have gone on: first the form's tree, depth first (each node's
// kids that are fields are walked after the node itself, from a stack of frames), then the
// pages' annotations, in page order.
class FormFieldWalker::Impl {
 public:
  Impl(QPDF& qpdf, const std::vector<QPDFObjectHandle>& pages, const FormFieldLimits& limits)
      : qpdf_(qpdf), pages_(pages), limits_(limits) {}

  bool Reach(std::size_t count) {
    try {
      while (listed() < count && phase_ != Phase::kDone) Step();
    } catch (const std::exception&) {
      // Every step catches what a damaged object throws; anything else ends the walk with what
      // it found.
      phase_ = Phase::kDone;
    }
    if (phase_ == Phase::kDone) Forget();
    return listed() >= count;
  }

  std::size_t listed() const { return taken_ + fields.size(); }

  std::vector<FormField> TakeFields() {
    taken_ += fields.size();
    std::vector<FormField> out;
    out.swap(fields);
    return out;
  }

  bool finished() const { return phase_ == Phase::kDone; }

  std::vector<FormField> fields;
  bool incomplete = false;
  std::size_t nodes = 0;

 private:
  enum class Phase : std::uint8_t { kStart, kTree, kPages, kDone };

  // A node of the tree whose kids that are fields are still to be walked; the node itself stands
  // at the same depth in `lineage_`.
  struct Frame {
    std::vector<QPDFObjectHandle> kids;
    std::size_t next = 0;
  };

  // A finished walk keeps its fields only: what it met on its way is a hundred thousand entries
  // in a large form.
  void Forget() {
    seen_ = {};
    knownAnnotations_ = {};
    pageFields_ = {};
    lineage_ = {};
    frames_ = {};
    top_ = QPDFObjectHandle();
    annots_ = QPDFObjectHandle();
  }

  // The count limits hold for the whole walk: once one is reached, no later node is visited.
  bool exhausted() const { return listed() >= limits_.maxFields || nodes >= limits_.maxNodes; }

  void Step() {
    switch (phase_) {
      case Phase::kStart:
        try {
          top_ = FormFieldsArray(qpdf_);
          if (top_.isArray()) topCount_ = top_.getArrayNItems();
        } catch (const std::exception&) {
          // A form that cannot be read lists nothing; the pages' signatures still count.
          topCount_ = 0;
        }
        phase_ = Phase::kTree;
        return;
      case Phase::kTree:
        StepTree();
        return;
      case Phase::kPages:
        StepPages();
        return;
      case Phase::kDone:
        return;
    }
  }

  void StepTree() {
    if (!frames_.empty()) {
      Frame& frame = frames_.back();
      if (frame.next < frame.kids.size()) {
        Visit(frame.kids[frame.next++]);
      } else {
        frames_.pop_back();
        lineage_.pop_back();
      }
      return;
    }
    // Past a count limit the walk goes on only until it meets a field it cannot take.
    if (topNext_ < topCount_ && !(exhausted() && incomplete)) {
      QPDFObjectHandle top;
      try {
        top = top_.getArrayItem(topNext_++);
      } catch (const std::exception&) {
        return;
      }
      Visit(top);
      return;
    }
    // A walk already cut short at a count limit takes nothing more.
    if (exhausted() && incomplete) {
      phase_ = Phase::kDone;
      return;
    }
    phase_ = Phase::kPages;
  }

  // One node of the tree. A damaged object (qpdf throws for some) loses its own subtree, not the
  // whole form.
  void Visit(QPDFObjectHandle node) {
    const std::size_t depth = lineage_.size();
    try {
      VisitNode(node);
    } catch (const std::exception&) {
      lineage_.resize(depth);
    }
  }

  void VisitNode(QPDFObjectHandle node) {
    // An object met before is no loss: it was walked where it was met first. It is known
    // without reading the object, so a long list of repeats past a limit costs little.
    if (node.isIndirect() && seen_.count(node.getObjGen())) return;
    if (!node.isDictionary()) return;
    if (exhausted() || lineage_.size() >= limits_.maxDepth) {
      incomplete = true;
      return;
    }
    ++nodes;
    if (node.isIndirect()) seen_.insert(node.getObjGen());
    lineage_.push_back(node);

    QPDFObjectHandle kids = node.getKey("/Kids");
    std::vector<QPDFObjectHandle> fieldKids;
    FormField field;
    bool hasKids = false;
    if (kids.isArray()) {
      for (auto& kid : kids.aitems()) {
        if (nodes >= limits_.maxNodes) {
          incomplete = true;  // the kids from here on are not looked at
          break;
        }
        ++nodes;
        if (!kid.isDictionary()) continue;
        hasKids = true;
        if (isFieldNode(kid)) {
          fieldKids.push_back(kid);
        } else if (!kid.isIndirect() || seen_.insert(kid.getObjGen()).second) {
          field.widgets.push_back(kid);
        }
      }
    }
    if (!hasKids && isAnnotation(node)) field.widgets.push_back(node);
    if (fieldKids.empty() || !field.widgets.empty()) {
      // The pages' walk passes over the widgets of the form's own fields.
      for (QPDFObjectHandle widget : field.widgets) {
        if (widget.isIndirect()) knownAnnotations_.insert(widget.getObjGen());
      }
      field.lineage = lineage_;
      fields.push_back(std::move(field));
    }
    if (fieldKids.empty()) {
      lineage_.pop_back();
    } else {
      frames_.push_back({std::move(fieldKids), 0});
    }
  }

  // One annotation of a page, or the move to the next page.
  void StepPages() {
    if (pageNext_ >= pages_.size()) {
      phase_ = Phase::kDone;
      return;
    }
    if (!annotsRead_) {
      annotsRead_ = true;
      annotNext_ = 0;
      annotCount_ = 0;
      try {
        QPDFObjectHandle page = pages_[pageNext_];
        annots_ = page.getKey("/Annots");
        if (annots_.isArray()) annotCount_ = annots_.getArrayNItems();
      } catch (const std::exception&) {
        // A damaged page loses its own annotations only.
      }
    }
    if (annotNext_ >= annotCount_) {
      ++pageNext_;
      annotsRead_ = false;
      return;
    }
    if (nodes >= limits_.maxNodes) {
      incomplete = true;
      phase_ = Phase::kDone;
      return;
    }
    ++nodes;
    QPDFObjectHandle annot;
    try {
      annot = annots_.getArrayItem(annotNext_++);
    } catch (const std::exception&) {
      annotNext_ = annotCount_;  // a damaged page loses the rest of its own annotations
      return;
    }
    // Only an annotation of its own is a widget to viewers; one written inside the array is not
    // looked at. One met before is known without reading it again.
    if (!annot.isIndirect() || !knownAnnotations_.insert(annot.getObjGen()).second) return;
    try {
      if (!VisitPageWidget(annot)) phase_ = Phase::kDone;
    } catch (const std::exception&) {
      // A damaged object loses this widget, not the rest of the page.
    }
  }

  // Lists the signature field of a widget met on a page; false when a count limit ends the walk.
  bool VisitPageWidget(QPDFObjectHandle widget) {
    if (!widget.isDictionary() || !widget.getKey("/Subtype").isNameAndEquals("/Widget")) {
      return true;
    }
    // The widget and its /Parent chain, which ends at a dictionary met before in it.
    std::vector<QPDFObjectHandle> chain{widget};
    std::set<QPDFObjGen> inChain{widget.getObjGen()};
    for (QPDFObjectHandle up = widget.getKey("/Parent");; up = up.getKey("/Parent")) {
      if (up.isIndirect() && inChain.count(up.getObjGen())) break;
      if (!up.isDictionary()) break;
      if (chain.size() >= limits_.maxDepth) {
        incomplete = true;  // the field, or the ancestor its type comes from, may lie above
        return true;
      }
      if (nodes >= limits_.maxNodes) {
        incomplete = true;
        return false;
      }
      ++nodes;
      if (up.isIndirect()) inChain.insert(up.getObjGen());
      chain.push_back(up);
    }
    std::size_t at = 0;
    while (at < chain.size() && !chain[at].hasKey("/FT") && !chain[at].hasKey("/T")) ++at;
    if (at == chain.size()) return true;
    const QPDFObjectHandle dictionary = chain[at];
    const bool indirect = dictionary.isIndirect();
    // A node of the form's tree was listed (or, as a parent, stands for its kids) already.
    if (indirect && seen_.count(dictionary.getObjGen())) return true;
    if (indirect) {
      auto found = pageFields_.find(dictionary.getObjGen());
      if (found != pageFields_.end()) {
        // A field handed over gains no more widgets.
        if (found->second >= taken_) fields[found->second - taken_].widgets.push_back(widget);
        return true;
      }
    }
    FormField field;
    field.lineage.assign(chain.rbegin(), chain.rend() - static_cast<std::ptrdiff_t>(at));
    if (FieldTypeCode(field) != DPL_FIELD_SIGNATURE) return true;
    if (listed() >= limits_.maxFields) {
      incomplete = true;
      return false;
    }
    field.widgets.push_back(widget);
    if (indirect) pageFields_.emplace(dictionary.getObjGen(), listed());
    fields.push_back(std::move(field));
    return true;
  }

  QPDF& qpdf_;
  const std::vector<QPDFObjectHandle>& pages_;
  std::size_t taken_ = 0;  // fields handed over
  const FormFieldLimits limits_;
  Phase phase_ = Phase::kStart;
  std::set<QPDFObjGen> seen_;
  // The tree: its top array, the next entry of it, the node path and the frames below it.
  QPDFObjectHandle top_;
  int topCount_ = 0;
  int topNext_ = 0;
  std::vector<QPDFObjectHandle> lineage_;
  std::vector<Frame> frames_;
  // The pages' walk: the annotations met (the widgets of the fields listed before it and each
  // one looked at), and the fields it listed by their dictionaries, as indices in `fields`.
  std::set<QPDFObjGen> knownAnnotations_;
  std::map<QPDFObjGen, std::size_t> pageFields_;
  std::size_t pageNext_ = 0;
  bool annotsRead_ = false;
  QPDFObjectHandle annots_;
  int annotCount_ = 0;
  int annotNext_ = 0;
};

FormFieldWalker::FormFieldWalker(QPDF& qpdf, const std::vector<QPDFObjectHandle>& pages,
                                 const FormFieldLimits& limits)
    : impl_(std::make_unique<Impl>(qpdf, pages, limits)) {}
FormFieldWalker::~FormFieldWalker() = default;

bool FormFieldWalker::Reach(std::size_t count) {
  return impl_->Reach(count);
}
bool FormFieldWalker::finished() const {
  return impl_->finished();
}
const std::vector<FormField>& FormFieldWalker::fields() const {
  return impl_->fields;
}
std::vector<FormField> FormFieldWalker::TakeFields() {
  return impl_->TakeFields();
}
std::size_t FormFieldWalker::listed() const {
  return impl_->listed();
}
bool FormFieldWalker::incomplete() const {
  return impl_->incomplete;
}
std::size_t FormFieldWalker::nodes() const {
  return impl_->nodes;
}

QPDFObjectHandle FormFieldsArray(QPDF& qpdf) {
  // A null stands for an absent entry (mutool clean writes /AcroForm null), and qpdf throws when
  // asked for a key of one: each level is looked at before its key is.
  QPDFObjectHandle root = qpdf.getRoot();
  QPDFObjectHandle form =
      root.isDictionary() ? root.getKey("/AcroForm") : QPDFObjectHandle::newNull();
  if (!form.isDictionary()) return QPDFObjectHandle::newNull();
  return form.getKey("/Fields");
}

FormFieldWalk CollectFormFields(QPDF& qpdf, const std::vector<QPDFObjectHandle>& pages,
                                const FormFieldLimits& limits) {
  FormFieldWalker walker(qpdf, pages, limits);
  walker.Finish();
  return {walker.fields(), walker.incomplete()};
}

QPDFObjectHandle InheritedFieldHolder(const FormField& field, const char* key) {
  for (auto it = field.lineage.rbegin(); it != field.lineage.rend(); ++it) {
    QPDFObjectHandle node = *it;
    if (node.hasKey(key)) return node;
  }
  return QPDFObjectHandle::newNull();
}

int FieldTypeCode(const FormField& field) {
  QPDFObjectHandle holder = InheritedFieldHolder(field, "/FT");
  if (holder.isNull()) return DPL_FIELD_UNKNOWN;
  QPDFObjectHandle type = holder.getKey("/FT");
  if (type.isNameAndEquals("/Tx")) return DPL_FIELD_TEXT;
  if (type.isNameAndEquals("/Ch")) return DPL_FIELD_CHOICE;
  if (type.isNameAndEquals("/Sig")) return DPL_FIELD_SIGNATURE;
  if (type.isNameAndEquals("/Btn")) {
    QPDFObjectHandle flagsHolder = InheritedFieldHolder(field, "/Ff");
    long long flags = 0;
    if (!flagsHolder.isNull() && flagsHolder.getKey("/Ff").isInteger()) {
      flags = flagsHolder.getKey("/Ff").getIntValue();
    }
    if (flags & kFlagPushbutton) return DPL_FIELD_PUSHBUTTON;
    if (flags & kFlagRadio) return DPL_FIELD_RADIOBUTTON;
    return DPL_FIELD_CHECKBOX;
  }
  return DPL_FIELD_UNKNOWN;
}

std::string FullFieldName(const FormField& field) {
  std::string name;
  for (QPDFObjectHandle node : field.lineage) {
    QPDFObjectHandle partial = node.getKey("/T");
    if (!partial.isString()) continue;
    if (!name.empty()) name += '.';
    name += partial.getUTF8Value();
  }
  return name;
}

}  // namespace pdflib
