/*
 * Walks the objects of all revisions but the last, oldest first, and records for each referenced
 * number and generation the revision that first refers to it.
 */
#include "verify/pdf/revision_history.h"

namespace {

// The number fills the high half: (5, 1) gives 0x500000001. Casting through 32 bits keeps a
// negative generation out of that half.
std::uint64_t ReferenceKey(int number, int generation) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(number)) << 32) |
         static_cast<std::uint32_t>(generation);
}

}  // namespace

int RevisionHistory::FirstReferenceTo(int number, int generation) const {
  const auto found = firstReference.find(ReferenceKey(number, generation));
  return found == firstReference.end() ? 0 : found->second;
}

RevisionHistory ReadRevisionHistory(PdfRevisionReader& file) {
  RevisionHistory history;
  if (!file.complete()) return history;
  const int last = file.revisions();
  for (int revision = 1; revision < last; ++revision) {
    const PdfRevision& r = file.revision(revision);
    for (int section = r.firstSection; section <= r.lastSection; ++section) {
      for (const auto& [number, entry] : file.SectionEntries(section)) {
        if (number <= 0) continue;
        const PdfObject* object = file.ObjectOfSection(number, section);
        if (!object) continue;
        std::vector<const PdfObject*> references;
        CollectReferences(*object, references);
        for (const PdfObject* reference : references) {
          // emplace leaves an existing key alone, so the earliest revision stands.
          history.firstReference.emplace(ReferenceKey(reference->number, reference->generation),
                                         revision);
        }
      }
    }
  }
  // Asked after the loop, since any read above may exhaust a budget.
  history.complete = !file.exhausted();
  return history;
}
