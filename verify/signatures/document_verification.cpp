#include "verify/signatures/document_verification.h"

namespace {

// Digests of this many distinct range sets are kept; a document whose signatures name more
// starts over (each set is still hashed once per signature that names it).
constexpr std::size_t kMaxRangeSets = 1024;

}  // namespace

DocumentVerification::DocumentVerification(std::filesystem::path document,
                                           std::filesystem::path trustFolder)
    : path_(std::move(document)), reader_(path_), trust_(std::move(trustFolder)) {}

crypto::ContentHashes& DocumentVerification::Hashes(const ByteRanges& ranges) {
  const auto key = std::make_tuple(ranges.a, ranges.b, ranges.c, ranges.d);
  auto found = hashes_.find(key);
  if (found != hashes_.end()) return *found->second;
  if (hashes_.size() >= kMaxRangeSets) hashes_.clear();
  auto hashes = std::make_unique<crypto::ContentHashes>(reader_.Feeder(ranges));
  return *hashes_.emplace(key, std::move(hashes)).first->second;
}

void DocumentVerification::AddDocumentTimestamp(Timestamp stamp) {
  for (const Timestamp& known : timestamps_) {
    if (known.coversBefore == stamp.coversBefore && known.time == stamp.time) return;
  }
  timestamps_.push_back(std::move(stamp));
}

const DocumentVerification::Timestamp* DocumentVerification::EarliestTimestampCovering(
    std::int64_t end) const {
  const Timestamp* earliest = nullptr;
  for (const Timestamp& stamp : timestamps_) {
    if (end <= 0 || end > stamp.coversBefore) continue;
    if (!earliest || stamp.time < earliest->time) earliest = &stamp;
  }
  return earliest;
}
