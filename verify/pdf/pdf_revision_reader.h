#pragma once
// A PDF file read as the sequence of its revisions: the original document and each incremental
// update, told apart by the cross-reference chain (xref_chain.h). Any object can be read as it
// stood after any revision, each version parsed once and kept, so following one field through
// hundreds of revisions costs one parse of the file.
//
// Every object, object stream and stream datum comes from the file, so what is read is bounded:
// decoded bytes and parsed objects each have a budget for the whole file, and a file that would
// need more is `exhausted()`: the objects past the budget read as unreadable, and whoever judges
// the file must then say that it could not be read whole.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "verify/pdf/pdf_object.h"
#include "verify/pdf/xref_chain.h"

struct PdfRevision {
  int firstSection = 0;  // the chain's sections that make it (more than one when linearized)
  int lastSection = 0;
  std::size_t end = 0;  // where it ends in the file (after its "%%EOF" line)
  bool marked = false;  // it ends with "startxref <its section> %%EOF"
};

// What reading one file may cost at most.
struct PdfReadLimits {
  std::size_t maxDecodedBytes = std::size_t{256} << 20;
  std::size_t maxObjectsRead = 4'000'000;
};

class PdfRevisionReader {
 public:
  using Limits = PdfReadLimits;

  // Reads the file's chain. A file that cannot be read gives nothing.
  static std::unique_ptr<PdfRevisionReader> Open(const std::filesystem::path& file,
                                                 Limits limits = {});
  PdfRevisionReader(std::string bytes, Limits limits = {});
  PdfRevisionReader(const PdfRevisionReader&) = delete;
  PdfRevisionReader& operator=(const PdfRevisionReader&) = delete;

  std::string_view bytes() const { return bytes_; }
  std::size_t fileSize() const { return bytes_.size(); }
  const XrefChain& chain() const { return chain_; }
  // Whether the whole chain was read; without it there are no revisions.
  bool complete() const { return chain_.complete(); }
  int revisions() const { return static_cast<int>(revisions_.size()); }
  // Revision `r`, from 1.
  const PdfRevision& revision(int r) const { return revisions_[static_cast<std::size_t>(r - 1)]; }
  int RevisionOfSection(int section) const;
  // The revision (from 1) that ends at byte `end`: just after its "%%EOF", or after the end of
  // line that follows it, as a signature's ranges end with it; 0 when none does.
  int RevisionEndingAt(std::int64_t end) const;

  // Whether the file's revisions and its "%%EOF" markers agree: every revision ends with its
  // marker, each update stands after the revision before it, and no marker after the first
  // revision stands anywhere but at a revision's end. Where they do not, `Disagreements` says
  // where.
  struct Disagreement {
    enum class Kind : std::uint8_t { kUnmarked, kOutOfOrder, kStrayMarker };
    Kind kind;
    int revision = 0;          // the revision concerned (for a stray marker: the one it is in)
    std::size_t position = 0;  // a stray marker's end
  };
  const std::vector<Disagreement>& disagreements() const { return disagreements_; }

  // The definition of object `number` that stands after revision `revision`.
  struct Version {
    int section = -1;  // -1: no section defines it
    XrefEntry entry;
    bool inUse() const { return section >= 0 && entry.type != XrefEntry::Type::kFree; }
    // The generation it is defined with: an object in an object stream has generation 0.
    int generation() const { return entry.type == XrefEntry::Type::kInFile ? entry.generation : 0; }
    bool operator==(const Version& other) const { return section == other.section; }
  };
  Version VersionOf(int number, int revision) const;
  // The object `number` as it stood after `revision`; nullptr when it is free, undefined, or
  // cannot be read.
  const PdfObject* Object(int number, int revision);
  // `value` itself, or the object it refers to as it stood after `revision` (nullptr then when
  // that cannot be read, or the reference names another generation than the object has).
  const PdfObject* Resolve(const PdfObject& value, int revision);
  // The same for an entry that may be absent: nullptr also for no value and for a null, which
  // mean the same as an absent entry.
  const PdfObject* ResolveSet(const PdfObject* value, int revision);
  // Whether the reference `value` names a generation other than the one object has after
  // `revision`: readers that key objects by number and generation (qpdf) may then find an older
  // object where others (poppler) find none.
  bool GenerationDiffers(const PdfObject& value, int revision) const;
  // The PdfOddity bits of object `number` as it stood after `revision`, found when it was read
  // (0 before it was read), whether or not it could be read: an object-stream entry at another
  // index, a header that names another object, or bytes after the header that are no value,
  // leave no object but say why.
  std::uint32_t OdditiesOf(int number, int revision) const;
  // The decoded data of a stream this reader parsed; nullptr when they cannot be decoded (an
  // unknown filter, damaged data, or past the budget). `ragged`, when given, tells whether a
  // predictor's last row was short (see DecodedStream).
  const std::string* StreamData(const PdfObject& stream, bool* ragged = nullptr);

  // The revisions whose sections have an entry for object `number`, oldest first: the only
  // revisions in which the object can change.
  std::vector<int> RevisionsDefining(int number) const;

  // The objects in use that section `section` defines, with their entries.
  const std::vector<std::pair<int, XrefEntry>>& SectionEntries(int section) const {
    return chain_.sections[static_cast<std::size_t>(section)].entries;
  }
  // The numbers section `section` frees that an older section had defined in use.
  std::vector<int> SectionFrees(int section) const;
  // The object `number` as section `section`'s entry for it defines it (nullptr when that
  // entry frees it, or it cannot be read).
  const PdfObject* ObjectOfSection(int number, int section);
  // Where that object ends in the file, once ObjectOfSection read it: just after its "endobj"
  // (or after its value or stream where "endobj" is missing). Nothing for an object in an object
  // stream, or one not read or not readable.
  std::optional<std::size_t> ObjectEndOfSection(int number, int section) const;

  // A budget ran out: something could not be read for it.
  bool exhausted() const { return exhausted_; }

 private:
  struct Definition {
    int section;
    XrefEntry entry;
  };
  struct ObjectStream {
    bool ok = false;
    const std::string* data = nullptr;  // kept in streamData_
    std::size_t first = 0;
    std::vector<std::pair<int, std::size_t>> offsets;
    bool ragged = false;
  };
  // One object as read at one offset: kept once for every entry that names it.
  struct Parsed {
    std::shared_ptr<PdfObject> object;
    std::optional<std::int64_t> indirectLength;  // the /Length a reference gave, if any
    std::size_t end = 0;                         // just after the object in the file
  };
  struct Kept {
    std::shared_ptr<PdfObject> object;  // null: unreadable
    std::uint32_t oddities = 0;
    std::size_t end = 0;  // an object in the file: just after it; else 0
  };

  void IndexDefinitions();
  void GroupRevisions();
  void CheckMarkers();
  Version VersionAtSection(int number, int section) const;
  const PdfObject* Read(int number, const Version& version);
  Kept ReadInFile(int number, const Version& version);
  Kept ReadCompressed(int number, const Version& version);
  ObjectStream& StreamOf(const Version& version);

  std::string bytes_;
  Limits limits_;
  XrefChain chain_;
  std::vector<PdfRevision> revisions_;
  std::vector<int> revisionOfSection_;
  std::vector<Disagreement> disagreements_;
  std::unordered_map<int, std::vector<Definition>> definitions_;  // by section, oldest first
  std::unordered_map<std::uint64_t, Kept> objects_;
  std::unordered_map<std::size_t, Parsed> parsedAt_;  // by offset
  std::unordered_map<std::uint64_t, ObjectStream> objectStreams_;
  struct Decoded {
    std::optional<std::string> data;
    bool ragged = false;
  };
  std::unordered_map<std::size_t, Decoded> streamData_;
  std::unordered_map<int, std::vector<int>> freesBySection_;
  std::size_t decoded_ = 0;
  std::size_t objectsRead_ = 0;
  int resolvingLength_ = 0;
  bool exhausted_ = false;
};
