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

class FieldWalker {
 public:
  explicit FieldWalker(const FormFieldLimits& limits) : limits_(limits) {}

  void visit(QPDFObjectHandle node, std::vector<QPDFObjectHandle>& lineage) {
    const std::size_t depth = lineage.size();
    try {
      visitNode(node, lineage);
    } catch (const std::exception&) {
      // A damaged object (qpdf throws for some) loses its own subtree, not the whole form.
      lineage.resize(depth);
    }
  }

  // The count limits hold for the whole walk: once one is reached, no later node is visited.
  bool exhausted() const {
    return fields.size() >= limits_.maxFields || nodes_ >= limits_.maxNodes;
  }

  // The signature fields whose widgets lie on `pages` but that the form's tree does not hold.
  void visitPages(const std::vector<QPDFObjectHandle>& pages) {
    for (const FormField& field : fields) {
      for (const auto& widget : field.widgets) {
        if (widget.isIndirect()) knownAnnotations_.insert(widget.getObjGen());
      }
    }
    for (QPDFObjectHandle page : pages) {
      try {
        if (!visitAnnotations(page.getKey("/Annots"))) return;
      } catch (const std::exception&) {
        // A damaged page loses the rest of its own annotations only.
      }
    }
  }

  std::vector<FormField> fields;
  bool incomplete = false;

 private:
  // One page's /Annots; false when a count limit ends the walk.
  bool visitAnnotations(QPDFObjectHandle annots) {
    if (!annots.isArray()) return true;
    for (auto& annot : annots.aitems()) {
      if (nodes_ >= limits_.maxNodes) {
        incomplete = true;
        return false;
      }
      ++nodes_;
      // Only an annotation of its own is a widget to viewers; one written inside the array is
      // not looked at. One met before is known without reading it again.
      if (!annot.isIndirect() || !knownAnnotations_.insert(annot.getObjGen()).second) continue;
      try {
        if (!visitPageWidget(annot)) return false;
      } catch (const std::exception&) {
        // A damaged object loses this widget, not the rest of the page.
      }
    }
    return true;
  }

  // Lists the signature field of a widget met on a page; false when a count limit ends the walk.
  bool visitPageWidget(QPDFObjectHandle widget) {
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
      if (nodes_ >= limits_.maxNodes) {
        incomplete = true;
        return false;
      }
      ++nodes_;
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
        fields[found->second].widgets.push_back(widget);
        return true;
      }
    }
    FormField field;
    field.lineage.assign(chain.rbegin(), chain.rend() - static_cast<std::ptrdiff_t>(at));
    if (FieldTypeCode(field) != DPL_FIELD_SIGNATURE) return true;
    if (fields.size() >= limits_.maxFields) {
      incomplete = true;
      return false;
    }
    field.widgets.push_back(widget);
    if (indirect) pageFields_.emplace(dictionary.getObjGen(), fields.size());
    fields.push_back(std::move(field));
    return true;
  }

  void visitNode(QPDFObjectHandle node, std::vector<QPDFObjectHandle>& lineage) {
    // An object met before is no loss: it was walked where it was met first. It is known
    // without reading the object, so a long list of repeats past a limit costs little.
    if (node.isIndirect() && seen_.count(node.getObjGen())) return;
    if (!node.isDictionary()) return;
    if (exhausted() || lineage.size() >= limits_.maxDepth) {
      incomplete = true;
      return;
    }
    ++nodes_;
    if (node.isIndirect()) seen_.insert(node.getObjGen());
    lineage.push_back(node);

    QPDFObjectHandle kids = node.getKey("/Kids");
    std::vector<QPDFObjectHandle> fieldKids;
    FormField field;
    bool hasKids = false;
    if (kids.isArray()) {
      for (auto& kid : kids.aitems()) {
        if (nodes_ >= limits_.maxNodes) {
          incomplete = true;  // the kids from here on are not looked at
          break;
        }
        ++nodes_;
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
      field.lineage = lineage;
      fields.push_back(std::move(field));
    }
    for (auto& kid : fieldKids) visit(kid, lineage);
    lineage.pop_back();
  }

  const FormFieldLimits& limits_;
  std::set<QPDFObjGen> seen_;
  std::size_t nodes_ = 0;
  // The pages' walk: the annotations met (the widgets of the fields listed before it and each
  // one looked at), and the fields it listed by their dictionaries, as indices in `fields`.
  std::set<QPDFObjGen> knownAnnotations_;
  std::map<QPDFObjGen, std::size_t> pageFields_;
};

}  // namespace

FormFieldWalk CollectFormFields(QPDF& qpdf, const std::vector<QPDFObjectHandle>& pages,
                                const FormFieldLimits& limits) {
  FieldWalker walker(limits);
  QPDFObjectHandle fields = qpdf.getRoot().getKey("/AcroForm").getKey("/Fields");
  if (fields.isArray()) {
    std::vector<QPDFObjectHandle> lineage;
    for (auto& top : fields.aitems()) {
      // Past a count limit the walk goes on only until it meets a field it cannot take.
      if (walker.exhausted() && walker.incomplete) break;
      walker.visit(top, lineage);
    }
  }
  // A walk already cut short at a count limit takes nothing more.
  if (!(walker.exhausted() && walker.incomplete)) walker.visitPages(pages);
  return {std::move(walker.fields), walker.incomplete};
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
