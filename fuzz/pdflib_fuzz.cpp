// Fuzz target of the PDF library: a document from memory, its first fields asked for one by one
// before the whole form (the same fields either way), every field, every answer, the lineage of
// each field's objects, whether the walk over the fields was cut short, and qpdf's object table.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "platform/pdflib/dpl.h"

namespace {

int instance() {
  static const int id = DPLCreateLibrary();
  return id;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (8u << 20)) return 0;
  const int id = instance();
  char* buffer = DPLCreateBuffer(id, static_cast<int>(size));
  if (!buffer) return 0;
  DPLAddToBuffer(id, buffer, reinterpret_cast<const char*>(data), static_cast<int>(size));
  const int loaded = DPLLoadFromString(id, buffer, u"");
  DPLReleaseBuffer(id, buffer);
  if (loaded != 1) return 0;
  const int document = DPLSelectedDocument(id);
  // The first fields asked for one by one, before the form is walked whole: the walk goes only
  // as far as asked, and the fields are the same however far it went.
  std::u16string early[3];
  int earlyFound = 0;
  while (earlyFound < 3 && DPLFormFieldExists(id, earlyFound + 1) == 1) {
    const char16_t* title = DPLGetFormFieldTitle(id, earlyFound + 1);
    early[earlyFound++].assign(title, static_cast<std::size_t>(DPLStringResultLength(id)));
  }
  const int count = DPLFormFieldCount(id);
  if (earlyFound > count || (earlyFound < 3 && earlyFound != count)) __builtin_trap();
  for (int i = 1; i <= earlyFound; ++i) {
    const char16_t* title = DPLGetFormFieldTitle(id, i);
    if (std::u16string(title, static_cast<std::size_t>(DPLStringResultLength(id))) !=
        early[i - 1]) {
      __builtin_trap();
    }
  }
  if (DPLFormFieldExists(id, count + 1) != 0 || (count > 0 && DPLFormFieldExists(id, count) != 1)) {
    __builtin_trap();
  }
  const int incomplete = DPLFormFieldsIncomplete(id);
  if (incomplete != 0 && incomplete != 1) __builtin_trap();
  for (int i = 1; i <= count && i <= 200; ++i) {
    DPLGetFormFieldType(id, i);
    DPLGetFormFieldPage(id, i);
    DPLFormFieldValueDamaged(id, i);
    // A lineage holds at most 32 dictionaries (the walk's depth): level 32 is always 0.
    for (int level = -1; level <= 34; ++level) {
      if (DPLGetFormFieldObject(id, i, level) < 0) __builtin_trap();
    }
    if (DPLGetFormFieldObject(id, i, 32) != 0) __builtin_trap();
    for (auto* get : {DPLGetFormFieldTitle, DPLGetFormFieldValue, DPLGetFormFieldCSData}) {
      const char16_t* text = get(id, i);
      const int length = DPLStringResultLength(id);
      // Touch every character the library claims, and the terminating zero.
      volatile char16_t sink = 0;
      for (int k = 0; k <= length; ++k) sink = sink ^ text[k];
    }
    for (int origin : {1, 3}) {
      DPLSetOrigin(id, origin);
      for (int edge = 0; edge < 4; ++edge) DPLGetFormFieldBound(id, i, edge);
    }
    DPLPageRotation(id);
    DPLPageWidth(id);
    DPLPageHeight(id);
  }
  // The table is text: a first line, then one line per entry.
  const char* table = DPLGetObjectTable(id);
  const int tableLength = DPLAnsiStringResultLength(id);
  if (tableLength < 0 || (tableLength > 0 && !table)) __builtin_trap();
  if (tableLength > 0 && table[tableLength - 1] != '\n') __builtin_trap();
  DPLRemoveDocument(id, document);
  return 0;
}
