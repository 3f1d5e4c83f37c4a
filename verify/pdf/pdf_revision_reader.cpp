#include "verify/pdf/pdf_revision_reader.h"

#include <algorithm>
#include <fstream>
#include <limits>

#include "verify/pdf/pdf_stream_decode.h"

namespace {

std::uint64_t Key(int number, int section) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(number)) << 32) |
         static_cast<std::uint32_t>(section);
}

// A linearized file begins with the linearization dictionary as its first object: its
// first-page cross-reference section stands before the main one that it names as /Prev.
bool IsLinearized(std::string_view bytes, std::int64_t header) {
  return bytes.substr(static_cast<std::size_t>(header), 1024).find("/Linearized") !=
         std::string_view::npos;
}

}  // namespace

std::unique_ptr<PdfRevisionReader> PdfRevisionReader::Open(const std::filesystem::path& file,
                                                           Limits limits) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return nullptr;
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  if (error || size > std::numeric_limits<std::size_t>::max() / 2) return nullptr;
  std::string bytes(static_cast<std::size_t>(size), '\0');
  if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return nullptr;
  return std::make_unique<PdfRevisionReader>(std::move(bytes), limits);
}

PdfRevisionReader::PdfRevisionReader(std::string bytes, Limits limits)
    : bytes_(std::move(bytes)), limits_(limits) {
  chain_ = ReadXrefChain(bytes_);
  if (!chain_.complete()) return;
  IndexDefinitions();
  GroupRevisions();
  CheckMarkers();
}

void PdfRevisionReader::IndexDefinitions() {
  const auto& sections = chain_.sections;
  for (std::size_t s = 0; s < sections.size(); ++s) {
    for (const auto& [number, entry] : sections[s].entries) {
      if (number <= 0) continue;  // object 0 heads the list of free objects
      definitions_[number].push_back({static_cast<int>(s), entry});
    }
  }
  // A section's frees matter only where they hide an object an older section defined: those
  // are kept, the others (a stream can free millions of numbers) are not.
  std::vector<int> numbers;
  numbers.reserve(definitions_.size());
  for (const auto& [number, defined] : definitions_) numbers.push_back(number);
  std::sort(numbers.begin(), numbers.end());
  std::size_t looked = 0;
  std::vector<std::pair<int, Definition>> frees;
  for (std::size_t s = 0; s < sections.size() && !exhausted_; ++s) {
    for (const auto& [first, last] : sections[s].freed) {
      for (auto it = std::lower_bound(numbers.begin(), numbers.end(), std::max(first, 1));
           it != numbers.end() && *it <= last; ++it) {
        if (++looked > limits_.maxObjectsRead) {
          exhausted_ = true;
          break;
        }
        if (definitions_[*it].front().section < static_cast<int>(s)) {
          frees.push_back({*it, {static_cast<int>(s), XrefEntry{}}});
        }
      }
      if (exhausted_) break;
    }
  }
  for (const auto& [number, free] : frees) {
    std::vector<Definition>& defined = definitions_[number];
    defined.push_back(free);
    freesBySection_[free.section].push_back(number);
  }
  for (auto& [number, defined] : definitions_) {
    std::stable_sort(defined.begin(), defined.end(), [](const Definition& a, const Definition& b) {
      return a.section < b.section;
    });
  }
}

std::vector<int> PdfRevisionReader::SectionFrees(int section) const {
  const auto found = freesBySection_.find(section);
  return found == freesBySection_.end() ? std::vector<int>{} : found->second;
}

void PdfRevisionReader::GroupRevisions() {
  const auto& sections = chain_.sections;
  const int count = static_cast<int>(sections.size());
  int first = 0;
  if (count >= 2 && sections[1].offset < sections[0].offset && !sections[0].rebuilt &&
      IsLinearized(bytes_, chain_.headerOffset)) {
    // The first-page section and the main one make the original document together, which
    // ends with "startxref" naming the first-page section after the main one, and "%%EOF".
    PdfRevision original{0, 1, sections[0].end, sections[0].marked};
    if (!sections[0].marked && sections[0].namesOther == sections[1].offset) {
      original.end = sections[0].otherEnd;
      original.marked = true;
    }
    revisions_.push_back(original);
    first = 2;
  }
  for (int s = first; s < count; ++s) {
    revisions_.push_back({s, s, sections[static_cast<std::size_t>(s)].end,
                          sections[static_cast<std::size_t>(s)].marked});
  }
  revisionOfSection_.assign(static_cast<std::size_t>(count), 0);
  for (std::size_t r = 0; r < revisions_.size(); ++r) {
    for (int s = revisions_[r].firstSection; s <= revisions_[r].lastSection; ++s) {
      revisionOfSection_[static_cast<std::size_t>(s)] = static_cast<int>(r) + 1;
    }
  }
}

void PdfRevisionReader::CheckMarkers() {
  const int count = revisions();
  for (int r = 1; r <= count; ++r) {
    const PdfRevision& revision = revisions_[static_cast<std::size_t>(r - 1)];
    if (!revision.marked) disagreements_.push_back({Disagreement::Kind::kUnmarked, r, 0});
    if (r > 1) {
      const XrefSection& section = chain_.sections[static_cast<std::size_t>(revision.firstSection)];
      const std::size_t before = revisions_[static_cast<std::size_t>(r - 2)].end;
      if (static_cast<std::uint64_t>(section.offset) < before || revision.end < before) {
        disagreements_.push_back({Disagreement::Kind::kOutOfOrder, r, 0});
      }
    }
  }
  // A marker after the original document stands at a revision's end, or it hides where the
  // revisions end from whoever counts markers.
  const std::size_t originalEnd = revisions_.empty() ? 0 : revisions_.front().end;
  for (const std::size_t marker : FindEofMarkers(bytes_)) {
    if (marker <= originalEnd) continue;
    int in = count;
    bool atEnd = false;
    for (int r = 1; r <= count; ++r) {
      const PdfRevision& revision = revisions_[static_cast<std::size_t>(r - 1)];
      if (revision.marked && marker <= revision.end && revision.end - marker <= 2) atEnd = true;
      if (marker <= revision.end) {
        in = r;
        break;
      }
    }
    if (!atEnd) disagreements_.push_back({Disagreement::Kind::kStrayMarker, in, marker});
  }
}

int PdfRevisionReader::RevisionEndingAt(std::int64_t end) const {
  if (end < 0) return 0;
  for (int r = 1; r <= revisions(); ++r) {
    const std::size_t at = revisions_[static_cast<std::size_t>(r - 1)].end;
    if (static_cast<std::size_t>(end) > at || at - static_cast<std::size_t>(end) > 2) continue;
    // Only the end of line after "%%EOF" may lie between.
    bool line = true;
    for (std::size_t i = static_cast<std::size_t>(end); i < at; ++i) {
      line = line && (bytes_[i] == '\r' || bytes_[i] == '\n');
    }
    if (line) return r;
  }
  return 0;
}

int PdfRevisionReader::RevisionOfSection(int section) const {
  if (section < 0 || static_cast<std::size_t>(section) >= revisionOfSection_.size()) return 0;
  return revisionOfSection_[static_cast<std::size_t>(section)];
}

PdfRevisionReader::Version PdfRevisionReader::VersionAtSection(int number, int section) const {
  Version version;
  const auto found = definitions_.find(number);
  if (found == definitions_.end()) return version;
  const std::vector<Definition>& all = found->second;
  // The newest definition in a section up to `section`.
  auto after = std::upper_bound(all.begin(), all.end(), section,
                                [](int s, const Definition& d) { return s < d.section; });
  if (after == all.begin()) return version;
  --after;
  version.section = after->section;
  version.entry = after->entry;
  return version;
}

std::vector<int> PdfRevisionReader::RevisionsDefining(int number) const {
  std::vector<int> revisions;
  const auto found = definitions_.find(number);
  if (found == definitions_.end()) return revisions;
  for (const Definition& definition : found->second) {
    const int revision = RevisionOfSection(definition.section);
    if (revisions.empty() || revisions.back() != revision) revisions.push_back(revision);
  }
  return revisions;
}

PdfRevisionReader::Version PdfRevisionReader::VersionOf(int number, int revision) const {
  if (revision < 1 || revision > revisions()) return {};
  return VersionAtSection(number, revisions_[static_cast<std::size_t>(revision - 1)].lastSection);
}

const PdfObject* PdfRevisionReader::Object(int number, int revision) {
  return Read(number, VersionOf(number, revision));
}

const PdfObject* PdfRevisionReader::ObjectOfSection(int number, int section) {
  const auto found = definitions_.find(number);
  if (found == definitions_.end()) return nullptr;
  for (const Definition& definition : found->second) {
    if (definition.section == section) {
      Version version;
      version.section = section;
      version.entry = definition.entry;
      return Read(number, version);
    }
  }
  return nullptr;
}

std::optional<std::size_t> PdfRevisionReader::ObjectEndOfSection(int number, int section) const {
  const auto found = objects_.find(Key(number, section));
  if (found == objects_.end() || !found->second.object || found->second.end == 0) {
    return std::nullopt;
  }
  return found->second.end;
}

bool PdfRevisionReader::GenerationDiffers(const PdfObject& value, int revision) const {
  if (!value.isReference()) return false;
  const Version version = VersionOf(value.number, revision);
  if (!version.inUse()) return false;
  return version.generation() != value.generation;
}

const PdfObject* PdfRevisionReader::Resolve(const PdfObject& value, int revision) {
  if (!value.isReference()) return &value;
  // A reference whose generation is not the one defined names no object (as poppler reads it).
  if (GenerationDiffers(value, revision)) return nullptr;
  return Read(value.number, VersionOf(value.number, revision));
}

const PdfObject* PdfRevisionReader::ResolveSet(const PdfObject* value, int revision) {
  const PdfObject* target = value ? Resolve(*value, revision) : nullptr;
  return target && !target->isNull() ? target : nullptr;
}

std::uint32_t PdfRevisionReader::OdditiesOf(int number, int revision) const {
  const Version version = VersionOf(number, revision);
  if (!version.inUse()) return 0;
  const auto found = objects_.find(Key(number, version.section));
  return found == objects_.end() ? 0 : found->second.oddities;
}

const PdfObject* PdfRevisionReader::Read(int number, const Version& version) {
  if (!version.inUse()) return nullptr;
  const std::uint64_t key = Key(number, version.section);
  const auto cached = objects_.find(key);
  if (cached != objects_.end()) return cached->second.object.get();
  if (++objectsRead_ > limits_.maxObjectsRead) {
    exhausted_ = true;
    return nullptr;  // not kept: the budget, not the object, failed
  }
  Kept kept = version.entry.type == XrefEntry::Type::kInFile ? ReadInFile(number, version)
                                                             : ReadCompressed(number, version);
  return objects_.emplace(key, std::move(kept)).first->second.object.get();
}

PdfRevisionReader::Kept PdfRevisionReader::ReadInFile(int number, const Version& version) {
  Kept kept;
  const std::int64_t offset = version.entry.offset;
  if (offset < 0 || static_cast<std::uint64_t>(offset) >= bytes_.size()) return kept;
  // The header first: an entry that names another object's offset costs nothing more, however
  // large that object is.
  const std::optional<ObjectHeader> header =
      ReadObjectHeader(bytes_, static_cast<std::size_t>(offset));
  if (!header || header->number != number) {
    kept.oddities = kOddHeaderMismatch;
    return kept;
  }
  if (header->generation != version.entry.generation) kept.oddities |= kOddHeaderMismatch;
  const int revision = RevisionOfSection(version.section);
  std::optional<std::int64_t> lengthGiven;
  auto length = [&](const PdfObject& reference) -> std::optional<std::int64_t> {
    // A length is a plain number; one that names another stream's length goes no deeper.
    if (resolvingLength_ > 0) return std::nullopt;
    ++resolvingLength_;
    const PdfObject* value = Resolve(reference, revision);
    --resolvingLength_;
    if (!value || !value->isInteger()) return std::nullopt;
    lengthGiven = value->integer;
    return value->integer;
  };
  // Each offset is parsed once; a stream whose length another object gives is parsed again
  // only where that length differs.
  auto found = parsedAt_.find(static_cast<std::size_t>(offset));
  if (found != parsedAt_.end()) {
    const Parsed& parsed = found->second;
    bool same = true;
    if (parsed.indirectLength && parsed.object) {
      const PdfObject* named = parsed.object->Find("Length");
      same = named && named->isReference() && length(*named) == parsed.indirectLength;
    }
    if (same) {
      kept.object = parsed.object;
      kept.end = parsed.end;
      kept.oddities |= kept.object ? kept.object->oddities : kOddMalformed;
      return kept;
    }
  }
  lengthGiven.reset();
  std::optional<IndirectObject> object = ParseIndirectObject(bytes_, *header, length);
  Parsed parsed;
  if (object) {
    parsed.object = std::make_shared<PdfObject>(std::move(object->value));
    parsed.end = object->end;
  }
  parsed.indirectLength = lengthGiven;
  parsedAt_[static_cast<std::size_t>(offset)] = parsed;
  kept.object = parsed.object;
  kept.end = parsed.end;
  // Its header stands where the entry says, but no value as PDF writes one follows: readers
  // read on past it or repair it, each in its own way.
  kept.oddities |= kept.object ? kept.object->oddities : kOddMalformed;
  return kept;
}

PdfRevisionReader::ObjectStream& PdfRevisionReader::StreamOf(const Version& at) {
  const int streamNumber = static_cast<int>(at.entry.offset);
  // The object stream as it stood in the section that names it.
  const Version version = VersionAtSection(streamNumber, at.section);
  const std::uint64_t key = Key(streamNumber, version.section);
  auto found = objectStreams_.find(key);
  if (found != objectStreams_.end()) return found->second;
  ObjectStream& stream = objectStreams_[key];
  if (!version.inUse() || version.entry.type != XrefEntry::Type::kInFile) return stream;
  const PdfObject* container = Read(streamNumber, version);
  if (!container || !container->isStream || !container->Find("Type") ||
      !container->Find("Type")->isName("ObjStm")) {
    return stream;
  }
  bool ragged = false;
  const std::string* data = StreamData(*container, &ragged);
  if (!data) return stream;
  std::optional<ObjectStreamIndex> index = ReadObjectStreamIndex(*container, *data);
  if (!index) return stream;
  stream.data = data;
  stream.first = index->first;
  stream.offsets = std::move(index->objects);
  stream.ragged = ragged;
  stream.ok = true;
  return stream;
}

PdfRevisionReader::Kept PdfRevisionReader::ReadCompressed(int number, const Version& version) {
  Kept kept;
  const ObjectStream& stream = StreamOf(version);
  if (!stream.ok) return kept;
  if (stream.ragged) kept.oddities |= kOddRaggedPredictor;
  // The entry names the object's index in its stream. Where the stream's header names another
  // object there, readers part: poppler finds none, qpdf looks the number up by the header. No
  // search here: the object is not read, and the place is marked.
  const std::size_t index = static_cast<std::size_t>(version.entry.generation);
  if (index >= stream.offsets.size() || stream.offsets[index].first != number) {
    kept.oddities |= kOddObjectStreamPlace;
    return kept;
  }
  const std::size_t offset = stream.offsets[index].second;
  const std::string& data = *stream.data;
  const std::size_t size = data.size() - stream.first;
  if (offset > size) {
    kept.oddities |= kOddObjectStreamPlace;
    return kept;
  }
  // poppler reads each object only up to where the next one starts; an object that runs on
  // past that is read otherwise by readers that parse the stream as a whole.
  std::size_t limit = size;
  if (index + 1 < stream.offsets.size()) limit = stream.offsets[index + 1].second;
  std::size_t at = stream.first + offset;
  std::uint32_t oddities = 0;
  std::optional<PdfObject> value = ParsePdfValue(data, at, {}, &oddities);
  if (!value) {
    kept.oddities |= kOddMalformed;
    return kept;
  }
  if (limit < offset || at - stream.first > limit) oddities |= kOddObjectStreamPlace;
  value->oddities = oddities;
  kept.oddities |= oddities;
  kept.object = std::make_shared<PdfObject>(std::move(*value));
  return kept;
}

const std::string* PdfRevisionReader::StreamData(const PdfObject& stream, bool* ragged) {
  if (ragged) *ragged = false;
  if (!stream.isStream || stream.dataOffset > bytes_.size() ||
      stream.dataLength > bytes_.size() - stream.dataOffset) {
    return nullptr;
  }
  auto found = streamData_.find(stream.dataOffset);
  if (found != streamData_.end()) {
    if (ragged) *ragged = found->second.ragged;
    return found->second.data ? &*found->second.data : nullptr;
  }
  const std::size_t left =
      decoded_ < limits_.maxDecodedBytes ? limits_.maxDecodedBytes - decoded_ : 0;
  DecodedStream decoded = DecodePdfStream(
      stream, std::string_view(bytes_).substr(stream.dataOffset, stream.dataLength), left);
  if (decoded.status == StreamDecodeStatus::kTooLarge) {
    // Past the budget: not kept, so that the failure is the budget's, not the stream's.
    exhausted_ = true;
    return nullptr;
  }
  Decoded& kept = streamData_[stream.dataOffset];
  if (decoded.status == StreamDecodeStatus::kOk) {
    decoded_ += decoded.data.size();
    kept.data = std::move(decoded.data);
    kept.ragged = decoded.ragged;
    if (ragged) *ragged = kept.ragged;
    return &*kept.data;
  }
  return nullptr;
}
