/*
 * Serves the objects of a PDF as they stood in each of its revisions. The constructor reads the
 * cross-reference chain, files the definitions of each object by section, groups sections into
 * revisions numbered from 1 and notes where the end-of-file markers disagree with them. A lookup
 * goes from object and revision to the newest definition up to that revision's last section, then
 * to a parse at a file offset or inside a decoded object stream. Parsed objects, object streams
 * and decoded data are cached, and passing the budget for objects read or bytes decoded sets a
 * shared exhausted flag.
 */
#include "verify/pdf_revision_reader.h"

#include <algorithm>
#include <fstream>
#include <limits>

#include "verify/pdf_stream_decode.h"

namespace {

// Packs the object number into the upper 32 bits and the section into the lower: object 5 in
// section 2 gives 0x0000000500000002. The casts through 32-bit unsigned keep a negative section
// from spreading its sign bits over the number.
std::uint64_t Key(int number, int section) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(number)) << 32) |
         static_cast<std::uint32_t>(section);
}

// A linearized file begins with the linearization dictionary as its first object: its
// first-page cross-reference section stands before the main one that it names as /Prev.
bool IsLinearized(std::string_view bytes) {
  return bytes.substr(0, 1024).find("/Linearized") != std::string_view::npos;
}

}  // namespace

// Null means the file could not be opened, sized or read in full. A file whose chain is broken
// still yields a reader.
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
  // An incomplete chain leaves the definitions unfilled, so VersionAtSection finds nothing for any
  // number.
  if (!chain_.complete()) return;
  for (std::size_t s = 0; s < chain_.sections.size(); ++s) {
    for (const auto& [number, entry] : chain_.sections[s].entries) {
      if (number <= 0) continue;  // object 0 heads the list of free objects
      // Sections are visited oldest first and list a number once, so each object's definitions end
      // up in strictly rising section order. The binary search in VersionAtSection depends on
      // that.
      definitions_[number].push_back({static_cast<int>(s), entry});
    }
  }
  GroupRevisions();
  CheckMarkers();
}

void PdfRevisionReader::GroupRevisions() {
  const auto& sections = chain_.sections;
  const int count = static_cast<int>(sections.size());
  int first = 0;
  // The chain is oldest first by /Prev, so in a linearized file the main section is 0 and the
  // first-page section, nearer the start of the file, is 1. The joint revision takes its end from
  // section 0, the one that stands later.
  if (count >= 2 && sections[1].offset < sections[0].offset && IsLinearized(bytes_)) {
    // The first-page section and the main one make the original document together.
    PdfRevision original{0, 1, sections[0].end, sections[0].marked};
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
      // Counted from 1, which leaves 0 for a section that does not exist. A linearized file with
      // one update has sections 0, 1 and 2, stored here as 1, 1 and 2.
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
      // An update is appended, so its first section may not start before the previous revision's
      // end, nor may its own end lie before it.
      if (static_cast<std::uint64_t>(section.offset) < before || revision.end < before) {
        disagreements_.push_back({Disagreement::Kind::kOutOfOrder, r, 0});
      }
    }
  }
  // A marker after the original document stands at a revision's end, or it hides where the
  // revisions end from whoever counts markers.
  const std::size_t originalEnd = revisions_.empty() ? 0 : revisions_.front().end;
  for (const std::size_t marker : FindEofMarkers(bytes_)) {
    // Markers within the original document are passed over, as a linearized file has one after its
    // first-page section too.
    if (marker <= originalEnd) continue;
    // A marker beyond the end of the last revision is reported under that last revision.
    int in = count;
    bool atEnd = false;
    for (int r = 1; r <= count; ++r) {
      const PdfRevision& revision = revisions_[static_cast<std::size_t>(r - 1)];
      // The revision's end lies after the line break and the marker's before it, so they differ by
      // 0 to 2 bytes: with CR and LF, a marker at 1000 matches an end at 1002.
      if (revision.marked && marker <= revision.end && revision.end - marker <= 2) atEnd = true;
      if (marker <= revision.end) {
        in = r;
        break;
      }
    }
    if (!atEnd) disagreements_.push_back({Disagreement::Kind::kStrayMarker, in, marker});
  }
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
  // For an object defined in sections 0 and 3, asking at section 2 makes the search stop at 3, and
  // the step back gives 0. If the search stops at the first definition, the object did not exist
  // yet.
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
    // Definitions come in section order, so equal revisions are neighbours and comparing with the
    // last one added is enough to drop repeats.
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

// Unlike Object, this does not fall back to an older definition: the result is null unless this
// very section defines the number.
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

// Follows one reference only; a direct value comes back as the caller's own object. The generation
// is compared just for in-file entries, because in a compressed entry that field holds an index
// into the object stream.
const PdfObject* PdfRevisionReader::Resolve(const PdfObject& value, int revision) {
  if (!value.isReference()) return &value;
  const Version version = VersionOf(value.number, revision);
  // A reference whose generation is not the one defined names no object.
  if (version.inUse() && version.entry.type == XrefEntry::Type::kInFile &&
      version.entry.generation != value.generation) {
    return nullptr;
  }
  return Read(value.number, version);
}

const PdfObject* PdfRevisionReader::Read(int number, const Version& version) {
  if (!version.inUse()) return nullptr;
  // Keyed by the defining section, not the revision asked for, so revisions that share a
  // definition share one parse and count once against the budget.
  const std::uint64_t key = Key(number, version.section);
  const auto cached = objects_.find(key);
  // This can be a kept null: an object that failed to parse is not tried again.
  if (cached != objects_.end()) return cached->second.get();
  if (++objectsRead_ > limits_.maxObjectsRead) {
    exhausted_ = true;
    return nullptr;  // not kept: the budget, not the object, failed
  }
  std::unique_ptr<PdfObject> object = version.entry.type == XrefEntry::Type::kInFile
                                          ? ReadInFile(number, version)
                                          : ReadCompressed(number, version);
  const PdfObject* out = object.get();
  objects_.emplace(key, std::move(object));
  return out;
}

std::unique_ptr<PdfObject> PdfRevisionReader::ReadInFile(int number, const Version& version) {
  const std::int64_t offset = version.entry.offset;
  if (offset < 0 || static_cast<std::uint64_t>(offset) >= bytes_.size()) return nullptr;
  // An indirect /Length is looked up as of the revision that defines this object, so a later
  // update of the length object does not change how older bytes are read.
  const int revision = RevisionOfSection(version.section);
  auto length = [&](const PdfObject& reference) -> std::optional<std::int64_t> {
    // A length is a plain number; one that names another stream's length goes no deeper.
    if (resolvingLength_ > 0) return std::nullopt;
    ++resolvingLength_;
    const PdfObject* value = Resolve(reference, revision);
    --resolvingLength_;
    if (!value || !value->isInteger()) return std::nullopt;
    return value->integer;
  };
  std::optional<IndirectObject> object =
      ParseIndirectObject(bytes_, static_cast<std::size_t>(offset), length);
  // The object found at the offset must carry the number the table gives it, or the entry is
  // treated as naming nothing.
  if (!object || object->number != number) return nullptr;
  return std::make_unique<PdfObject>(std::move(object->value));
}

PdfRevisionReader::ObjectStream& PdfRevisionReader::StreamOf(const Version& at) {
  const int streamNumber = static_cast<int>(at.entry.offset);
  // The object stream as it stood in the section that names it.
  const Version version = VersionAtSection(streamNumber, at.section);
  const std::uint64_t key = Key(streamNumber, version.section);
  auto found = objectStreams_.find(key);
  if (found != objectStreams_.end()) return found->second;
  // The slot is entered before the container is read. Should the container's /Length lie inside
  // this same stream, the nested lookup finds the slot not yet ok and returns instead of
  // recursing.
  ObjectStream& stream = objectStreams_[key];
  // An object stream must itself stand directly in the file, so streams are not nested in one
  // another.
  if (!version.inUse() || version.entry.type != XrefEntry::Type::kInFile) return stream;
  const PdfObject* container = Read(streamNumber, version);
  if (!container || !container->isStream || !container->Find("Type") ||
      !container->Find("Type")->isName("ObjStm")) {
    return stream;
  }
  const PdfObject* n = container->Find("N");
  const PdfObject* first = container->Find("First");
  if (!n || !n->isInteger() || !first || !first->isInteger() || n->integer < 0 ||
      first->integer < 0) {
    return stream;
  }
  const std::string* data = StreamData(*container);
  // A number and an offset take at least one byte each, so /N cannot exceed half the data: 100
  // bytes allow at most 50 pairs. This bounds the loop below.
  if (!data || static_cast<std::uint64_t>(first->integer) > data->size() ||
      static_cast<std::uint64_t>(n->integer) > data->size() / 2) {
    return stream;
  }
  std::size_t at0 = 0;
  const std::string_view header(data->data(), static_cast<std::size_t>(first->integer));
  for (std::int64_t i = 0; i < n->integer; ++i) {
    const std::optional<std::int64_t> object = ReadPdfUnsigned(header, at0);
    const std::optional<std::int64_t> offset = ReadPdfUnsigned(header, at0);
    // An unreadable pair ends the list, but the pairs before it stay usable.
    if (!object || !offset || *object > std::numeric_limits<int>::max()) break;
    stream.offsets.emplace_back(static_cast<int>(*object), static_cast<std::size_t>(*offset));
  }
  stream.data = *data;
  stream.first = static_cast<std::size_t>(first->integer);
  stream.ok = true;
  return stream;
}

std::unique_ptr<PdfObject> PdfRevisionReader::ReadCompressed(int number, const Version& version) {
  const ObjectStream& stream = StreamOf(version);
  if (!stream.ok) return nullptr;
  // For a compressed entry this field is the index in the stream. It is a hint that must agree
  // with the object number listed there; otherwise the first pair with the right number is taken.
  const std::size_t index = static_cast<std::size_t>(version.entry.generation);
  std::size_t offset = std::string_view::npos;
  if (index < stream.offsets.size() && stream.offsets[index].first == number) {
    offset = stream.offsets[index].second;
  } else {
    for (const auto& [object, at] : stream.offsets) {
      if (object == number) {
        offset = at;
        break;
      }
    }
  }
  // The subtraction cannot wrap, since StreamOf sets ok only when first is within the data.
  if (offset == std::string_view::npos || offset > stream.data.size() - stream.first) {
    return nullptr;
  }
  std::size_t at = stream.first + offset;
  std::optional<PdfObject> value = ParsePdfValue(stream.data, at);
  if (!value) return nullptr;
  return std::make_unique<PdfObject>(std::move(*value));
}

const std::string* PdfRevisionReader::StreamData(const PdfObject& stream) {
  // The offset is tested first so that the subtraction after it cannot wrap.
  if (!stream.isStream || stream.dataOffset > bytes_.size() ||
      stream.dataLength > bytes_.size() - stream.dataOffset) {
    return nullptr;
  }
  auto found = streamData_.find(stream.dataOffset);
  if (found != streamData_.end()) return found->second ? &*found->second : nullptr;
  // Each decode may use only what earlier ones left: with a limit of 100 and 70 already decoded,
  // 30 remain.
  const std::size_t left =
      decoded_ < limits_.maxDecodedBytes ? limits_.maxDecodedBytes - decoded_ : 0;
  DecodedStream decoded = DecodePdfStream(
      stream, std::string_view(bytes_).substr(stream.dataOffset, stream.dataLength), left);
  if (decoded.status == StreamDecodeStatus::kTooLarge) {
    // Past the budget: not kept, so that the failure is the budget's, not the stream's.
    exhausted_ = true;
    return nullptr;
  }
  // This creates an empty slot that stays empty if decoding failed, so the next call returns null
  // without decoding again.
  std::optional<std::string>& kept = streamData_[stream.dataOffset];
  if (decoded.status == StreamDecodeStatus::kOk) {
    decoded_ += decoded.data.size();
    kept = std::move(decoded.data);
    return &*kept;
  }
  return nullptr;
}
