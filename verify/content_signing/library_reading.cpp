#include "verify/content_signing/library_reading.h"

#include <algorithm>
#include <unordered_map>

namespace {

using Change = SigningUpdateChange;
using Kind = SigningUpdateChange::Kind;

// kOtherReading's `from`: where qpdf finds an object elsewhere, rebuilt its table, or gave none.
constexpr std::int64_t kElsewhere = 0;
constexpr std::int64_t kRebuilt = 1;
constexpr std::int64_t kNoTable = 2;

// Whether qpdf's entry stands where the reader's version does.
bool SamePlace(const pdflib::ObjectTableEntry& entry, const PdfRevisionReader::Version& version) {
  if (version.entry.type == XrefEntry::Type::kInFile) {
    return entry.type == 1 && entry.offset == version.entry.offset;
  }
  return entry.type == 2 && entry.stream == version.entry.offset &&
         entry.index == version.entry.generation;
}

}  // namespace

std::vector<SigningUpdateChange> CompareLibraryReading(PdfRevisionReader& file,
                                                       const RevisionHistory& history,
                                                       const pdflib::ObjectTable& table) {
  std::vector<Change> changes;
  const int last = file.revisions();
  auto note = [&](int object, std::int64_t how) {
    changes.push_back({Kind::kOtherReading, last, object, std::string(), how});
  };
  if (!table.read) {
    note(0, kNoTable);
    return changes;
  }
  const bool rebuilt = std::any_of(file.chain().sections.begin(), file.chain().sections.end(),
                                   [](const XrefSection& section) { return section.rebuilt; });
  if (table.reconstructed && !rebuilt) note(0, kRebuilt);

  // The catalog, by number and generation.
  const PdfObject* root = file.chain().sections.back().trailer.FindSet("Root");
  if (!root || !root->isReference() || root->number != table.rootNumber ||
      root->generation != table.rootGeneration) {
    note(root && root->isReference() ? root->number : table.rootNumber, kElsewhere);
  }

  // Every entry of qpdf's table: at the reader's place, or an older generation nothing names.
  std::unordered_map<int, int> listed;  // number -> qpdf's entries of it with the reader's
                                        // generation
  for (const pdflib::ObjectTableEntry& entry : table.entries) {
    if (changes.size() >= kMostUpdateChangesNamed) break;
    if (entry.number <= 0) continue;
    const PdfRevisionReader::Version version = file.VersionOf(entry.number, last);
    if (version.inUse() && version.generation() == entry.generation) {
      ++listed[entry.number];
      if (!SamePlace(entry, version)) note(entry.number, kElsewhere);
    } else if (!version.inUse() || history.FirstReferenceTo(entry.number, entry.generation) > 0) {
      note(entry.number, kElsewhere);
    }
  }
  // Every object the reader has in use after the last revision: in qpdf's table too.
  for (const XrefSection& section : file.chain().sections) {
    for (const auto& [number, entry] : section.entries) {
      if (changes.size() >= kMostUpdateChangesNamed) return changes;
      if (number <= 0 || listed.count(number)) continue;
      if (file.VersionOf(number, last).inUse()) {
        listed[number] = 0;  // named once
        note(number, kElsewhere);
      }
    }
  }
  return changes;
}
