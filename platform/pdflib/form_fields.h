#pragma once
// The terminal fields of a document's interactive form, in the order of its field tree, and
// after them the signature fields that only the pages know of.
//
// A field is terminal when none of its kids is a field: its kids, if any, are its widget
// annotations; a field without kids is its own widget when it is an annotation. The walk
// follows /Fields and /Kids depth first, visits each object once, and stops at a depth and a
// count limit, so a looped or huge tree ends. A walk that stopped so says it did: the fields
// beyond a limit are then known to exist, though not listed.
//
// Signing tools put a new signature's widget on its page's /Annots without always adding its
// field to /Fields (pdfsig does so when /AcroForm is written inside the catalog), and viewers
// still show and verify such a signature. So the pages' annotations are walked next, in page
// order: each widget (an indirect dictionary, /Subtype /Widget) that no listed field holds leads
// to its field, the widget itself when it has /FT or /T, else the nearest such dictionary up its
// /Parent chain. A field that is no node of the form's tree and whose inherited /FT is /Sig is
// listed once, with the widgets the pages hold for it. Other fields found so are left out: the
// workflows that read text fields and check boxes know only the form's own. This second walk
// counts its annotations and /Parent steps against the same limits.
//
// The walk goes only as far as its caller needs (FormFieldWalker): a caller looking for the
// first fields of a form of a hundred thousand has qpdf read those, not the whole form.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <string>
#include <vector>

namespace pdflib {

struct FormField {
  // The field's dictionaries from the outermost ancestor down to the field itself (for a field
  // found from a page, its /Parent chain). Inherited entries (/FT, /Ff, /V) are looked up from
  // the back; the full name joins their /T values.
  std::vector<QPDFObjectHandle> lineage;
  std::vector<QPDFObjectHandle> widgets;

  QPDFObjectHandle dictionary() const { return lineage.back(); }
};

struct FormFieldLimits {
  std::size_t maxDepth = 32;
  std::size_t maxFields = 100'000;
  std::size_t maxNodes = 1'000'000;
};

struct FormFieldWalk {
  std::vector<FormField> fields;
  // The walk left a dictionary of the tree, or an annotation of a page, unvisited because it
  // reached a limit (fields, nodes or depth): the document may hold fields that `fields` lacks.
  // A loop or a repeated object is no such stop.
  bool incomplete = false;
};

// The walk taken as far as it is asked: the fields come in the order of the whole walk, and the
// first n fields, and all that is known of them, are the same however far the walk has gone. A
// caller looking for one field reads no more of a large form than the fields before it. Throws
// nothing: a part of the form that cannot be read is passed over as the whole walk passes it.
class FormFieldWalker {
 public:
  // `pages` as the document loaded them, in order; `qpdf` and `pages` must outlive the walker.
  FormFieldWalker(QPDF& qpdf, const std::vector<QPDFObjectHandle>& pages,
                  const FormFieldLimits& limits = {});
  ~FormFieldWalker();
  FormFieldWalker(const FormFieldWalker&) = delete;
  FormFieldWalker& operator=(const FormFieldWalker&) = delete;

  // Walks on until at least `count` fields are listed (handed over or not) or the walk has
  // ended; whether they are.
  bool Reach(std::size_t count);
  void Finish() { Reach(SIZE_MAX); }
  bool finished() const;
  // The fields listed so far. A field found on a page may still gain widgets as the walk goes
  // on, never one that comes before its first.
  const std::vector<FormField>& fields() const;
  // Hands over the fields listed since the last call and forgets them, so that a caller that
  // keeps what it needs of each field does not hold qpdf's objects of them all. A field handed
  // over gains no further widgets; listed() still counts it.
  std::vector<FormField> TakeFields();
  std::size_t listed() const;
  // Only meaningful once finished.
  bool incomplete() const;
  // The nodes looked at so far: what the walk has made qpdf read.
  std::size_t nodes() const;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

// The catalog's /AcroForm /Fields, or null when the catalog, the form or the array is absent;
// a null stands for an absent entry at every level.
QPDFObjectHandle FormFieldsArray(QPDF& qpdf);

// The whole walk. Throws nothing.
FormFieldWalk CollectFormFields(QPDF& qpdf, const std::vector<QPDFObjectHandle>& pages,
                                const FormFieldLimits& limits = {});

// The nearest dictionary of the lineage that has `key`, or null.
QPDFObjectHandle InheritedFieldHolder(const FormField& field, const char* key);

// DPL_FIELD_* for the field's inherited /FT and /Ff.
int FieldTypeCode(const FormField& field);

// The fully qualified name, UTF-8: the /T text strings of the lineage joined by ".".
std::string FullFieldName(const FormField& field);

}  // namespace pdflib
