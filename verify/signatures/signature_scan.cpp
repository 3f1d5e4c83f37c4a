/*
 * Makes two passes over a PDF's bytes. The first parses the objects whose headers a scan finds,
 * opens object streams and hands the values to Look, which records signatures and content-signing
 * fields and notes the object numbers that fields name by reference. The second, FindValues,
 * fetches the values of those numbers, so it must follow the first. Both passes draw on one
 * decoding budget and add to one result.
 */
#include "verify/signatures/signature_scan.h"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "verify/pdf/object_scan.h"
#include "verify/pdf/pdf_object.h"
#include "verify/pdf/pdf_stream_decode.h"
#include "verify/pdf/revision_history.h"

namespace {

// Goes by the two keys and the types of their values alone; no /Type or /Filter is asked for.
// AddSignature relies on this test when it uses both keys unchecked.
bool IsSignatureValue(const PdfObject& value) {
  if (!value.isDictionary() || value.isStream) return false;
  const PdfObject* range = value.FindSet("ByteRange");
  const PdfObject* contents = value.FindSet("Contents");
  return range && range->isArray() && contents && contents->isString();
}

class Scanner {
 public:
  Scanner(std::string_view file, const SignatureScanLimits& limits)
      : file_(file), limits_(limits) {}

  SignatureScan Run() {
    const ObjectScan headers = ScanObjectHeaders(file_, 0, file_.size());
    for (const ScannedObject& header : headers.objects) {
      if (Exhausted(header.offset)) break;
      std::optional<IndirectObject> object = ParseIndirectObject(file_, header.offset);
      if (!object) continue;
      const std::size_t end = std::max(object->end, header.offset);
      Look(header.number, object->value, header.offset, end);
      if (IsObjectStream(object->value)) ReadObjectStream(object->value, header.offset, end);
    }
    FindValues(headers);
    // The result is moved out of the member, so a Scanner serves for one Run.
    return std::move(scan_);
  }

 private:
  // Counts one object per call. With maxObjects 3 the fourth call returns true and names
  // everything from its offset to the end of the file unread; later calls return true without
  // adding a second range.
  bool Exhausted(std::size_t offset) {
    if (++objects_ <= limits_.maxObjects) return false;
    if (!exhausted_) scan_.unread.emplace_back(offset, file_.size());
    exhausted_ = true;
    return true;
  }

  static bool IsObjectStream(const PdfObject& value) {
    const PdfObject* type = value.isStream ? value.FindSet("Type") : nullptr;
    return type && type->isName("ObjStm");
  }

  // Whether `value` (object `number`) is a signature or a content-signing field with a value.
  void Look(int number, const PdfObject& value, std::size_t offset, std::size_t end) {
    if (!value.isDictionary() || value.isStream) return;
    if (IsSignatureValue(value)) {
      AddSignature(number, value, offset, end);
    } else if (const PdfObject* v = value.FindSet("V"); v && IsSignatureValue(*v)) {
      AddSignature(number, *v, offset, end);  // a signature written into its field
    }
    const PdfObject* title = value.FindSet("T");
    const PdfObject* v = value.FindSet("V");
    if (!title || !title->isString() || !v) return;
    const std::string text = PdfTextToUtf8(title->text);
    if (text.compare(0, kContentSigningTitlePrefix.size(), kContentSigningTitlePrefix) != 0) {
      return;
    }
    FoundSignature found;
    found.kind = FoundSignature::Kind::kContentSigning;
    found.object = number;
    found.offset = offset;
    found.end = end;
    found.title = text;
    if (v->isString()) {
      found.value = v->text;
      found.directValue = true;
    } else if (v->isReference()) {
      found.valueObject = v->number;
      // The object may stand earlier in the file or inside an object stream, so only its number is
      // noted until the first pass is over.
      wanted_.insert(v->number);
    } else {
      // A /V that is itself a dictionary ends here, and the unfinished entry is dropped.
      return;
    }
    scan_.found.push_back(std::move(found));
  }

  void AddSignature(int number, const PdfObject& value, std::size_t offset, std::size_t end) {
    FoundSignature found;
    found.kind = FoundSignature::Kind::kSignature;
    found.object = number;
    found.offset = offset;
    found.end = end;
    found.contents = value.FindSet("Contents")->text;
    for (const PdfObject& item : value.FindSet("ByteRange")->items) {
      // An item that is no integer becomes -1 instead of being skipped, so the others keep their
      // places: [0 100 /X 50] gives 0, 100, -1, 50.
      found.byteRange.push_back(item.isInteger() ? item.integer : -1);
    }
    scan_.found.push_back(std::move(found));
  }

  // The decoded data of a stream of the file, within the budget; nothing (and its bytes named
  // unread) when it cannot be had.
  std::optional<std::string> Decoded(const PdfObject& stream, std::size_t offset, std::size_t end) {
    if (stream.dataOffset > file_.size() || stream.dataLength > file_.size() - stream.dataOffset) {
      return std::nullopt;
    }
    // The inner min keeps the subtraction from wrapping. With the default limits and 100 MiB
    // decoded, 156 MiB are left and `most` is 64 MiB, so a 70 MiB stream is passed over. With 200
    // MiB decoded, `most` is 56 MiB, and a 60 MiB stream is named unread because the budget, not
    // the stream limit, stopped it.
    const std::size_t left = limits_.maxDecodedBytes - std::min(limits_.maxDecodedBytes, decoded_);
    const std::size_t most = std::min(left, limits_.maxStreamBytes);
    DecodedStream data =
        DecodePdfStream(stream, file_.substr(stream.dataOffset, stream.dataLength), most);
    if (data.status == StreamDecodeStatus::kTooLarge && most == limits_.maxStreamBytes) {
      return std::nullopt;  // larger than any revision could show through the library
    }
    if (data.status != StreamDecodeStatus::kOk) {
      scan_.unread.emplace_back(offset, end);
      return std::nullopt;
    }
    decoded_ += data.data.size();
    return std::move(data.data);
  }

  // The objects of an object stream, each as the stream's header places it.
  struct Member {
    int number;
    std::size_t at;  // in the decoded data
  };
  std::vector<Member> Members(const PdfObject& stream, const std::string& data) {
    std::vector<Member> members;
    const std::optional<ObjectStreamIndex> index = ReadObjectStreamIndex(stream, data);
    if (!index) return members;
    for (const auto& [number, offset] : index->objects) {
      if (offset > data.size() - index->first) break;
      // Offsets in the stream's header count from `first`: with first 20, an offset of 15 means
      // position 35 of the decoded data.
      members.push_back({number, index->first + offset});
    }
    return members;
  }

  void ReadObjectStream(const PdfObject& stream, std::size_t offset, std::size_t end) {
    const std::optional<std::string> data = Decoded(stream, offset, end);
    if (!data) return;
    for (const Member& member : Members(stream, *data)) {
      // Members count toward maxObjects like objects of the file itself. The stream's own offset
      // is passed, so the unread range takes in the stream that was cut short.
      if (Exhausted(offset)) return;
      std::size_t at = member.at;
      std::optional<PdfObject> value = ParsePdfValue(*data, at);
      if (value) Look(member.number, *value, offset, end);
      // Noted for every member reached, wanted or not, since a field further on may still name
      // this number.
      holders_[member.number].push_back(offset);
    }
  }

  // The values that content-signing fields name by reference: every definition of those
  // objects, in file order.
  void FindValues(const ObjectScan& headers) {
    if (wanted_.empty()) return;
    std::vector<std::pair<std::size_t, int>> places;  // (offset, number): in the file itself
    for (const ScannedObject& header : headers.objects) {
      if (wanted_.count(header.number)) places.emplace_back(header.offset, header.number);
    }
    // Object streams that hold one of them.
    std::unordered_set<std::size_t> streams;
    for (int number : wanted_) {
      const auto found = holders_.find(number);
      if (found == holders_.end()) continue;
      // The set makes a stream that holds several wanted objects decode once in this pass.
      for (std::size_t offset : found->second) streams.insert(offset);
    }
    // The number -1 marks an object stream, whose wanted members are picked out below. Sorting by
    // offset then merges both kinds into file order: (900, 12) and (300, -1) are read as 300, then
    // 900.
    for (std::size_t offset : streams) places.emplace_back(offset, -1);
    std::sort(places.begin(), places.end());
    for (const auto& [offset, number] : places) {
      std::optional<IndirectObject> object = ParseIndirectObject(file_, offset);
      if (!object) continue;
      if (number >= 0) {
        Keep(number, object->value, offset, object->end);
        continue;
      }
      const std::optional<std::string> data = Decoded(object->value, offset, object->end);
      if (!data) continue;
      for (const Member& member : Members(object->value, *data)) {
        if (!wanted_.count(member.number)) continue;
        std::size_t at = member.at;
        std::optional<PdfObject> value = ParsePdfValue(*data, at);
        if (value) Keep(member.number, *value, offset, object->end);
      }
    }
  }

  // Takes a string as it stands and a stream by its decoded data; a value of another type adds
  // nothing.
  void Keep(int number, const PdfObject& value, std::size_t offset, std::size_t end) {
    if (value.isString()) {
      scan_.values.emplace_back(number, value.text);
    } else if (value.isStream) {
      if (std::optional<std::string> data = Decoded(value, offset, end)) {
        scan_.values.emplace_back(number, std::move(*data));
      }
    }
  }

  std::string_view file_;
  // A reference, as `file_` is a view: the caller's limits and bytes must outlive the Scanner.
  // Default limits last until the call of ScanSignatures ends, which is long enough.
  const SignatureScanLimits& limits_;
  SignatureScan scan_;
  std::size_t objects_ = 0;
  std::size_t decoded_ = 0;
  bool exhausted_ = false;
  std::unordered_set<int> wanted_;
  std::unordered_map<int, std::vector<std::size_t>> holders_;  // object -> object streams
};

}  // namespace

SignatureScan ScanSignatures(std::string_view file, const SignatureScanLimits& limits) {
  return Scanner(file, limits).Run();
}
