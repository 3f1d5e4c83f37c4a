#pragma once
// One integrity check of one document. Its signatures share what is computed once: the file
// is opened once; the digests of each set of signed ranges are made in one pass over those
// ranges, however many signatures and algorithms ask for them; the trusted roots are read
// once.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/crypto/content_hashes.h"
#include "platform/crypto/trust.h"
#include "verify/signatures/byte_range.h"

class DocumentVerification {
 public:
  // `trustFolder`: extra trusted roots besides the system's (see crypto::TrustStore).
  DocumentVerification(std::filesystem::path document, std::filesystem::path trustFolder);
  DocumentVerification(const DocumentVerification&) = delete;
  DocumentVerification& operator=(const DocumentVerification&) = delete;

  const std::filesystem::path& path() const { return path_; }
  ByteRangeReader& reader() { return reader_; }
  // The digests of the two ranges (which must lie inside the file).
  crypto::ContentHashes& Hashes(const ByteRanges& ranges);
  crypto::TrustStore& trust() { return trust_; }

  // A document time stamp of this file whose token, imprint and authority were found valid: it
  // vouches that every byte before its own /Contents value existed at its time, signatures of
  // earlier revisions included.
  struct Timestamp {
    std::int64_t coversBefore = 0;  // where its first range ends
    std::int64_t time = 0;          // seconds since 1970
    std::u16string authority;       // the display name of its authority's certificate
  };
  void AddDocumentTimestamp(Timestamp stamp);
  // The earliest such time stamp that covers the first `end` bytes of the file, or null.
  const Timestamp* EarliestTimestampCovering(std::int64_t end) const;

 private:
  std::filesystem::path path_;
  ByteRangeReader reader_;
  crypto::TrustStore trust_;
  std::map<std::tuple<std::int64_t, std::int64_t, std::int64_t, std::int64_t>,
           std::unique_ptr<crypto::ContentHashes>>
      hashes_;
  std::vector<Timestamp> timestamps_;
};
