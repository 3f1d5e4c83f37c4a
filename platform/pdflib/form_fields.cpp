#include "platform/pdflib/form_fields.h"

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

  std::vector<FormField> fields;
  bool incomplete = false;

 private:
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
};

}  // namespace

FormFieldWalk CollectFormFields(QPDF& qpdf, const FormFieldLimits& limits) {
  QPDFObjectHandle fields = qpdf.getRoot().getKey("/AcroForm").getKey("/Fields");
  if (!fields.isArray()) return {};
  FieldWalker walker(limits);
  std::vector<QPDFObjectHandle> lineage;
  for (auto& top : fields.aitems()) {
    // Past a count limit the walk goes on only until it meets a field it cannot take.
    if (walker.exhausted() && walker.incomplete) break;
    walker.visit(top, lineage);
  }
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
