#pragma once
// Reads indirect objects of a loaded document again from their raw bytes, as RawValue trees.
//
// qpdf's cross-reference table says where each object lives: at a file offset, or inside an
// object stream. Uncompressed objects are tokenised from the file itself; compressed ones
// from the decoded object stream. Every size comes from the document, so the parse is
// bounded: nesting depth, token count, the length of one token and the decoded size of an
// object stream all have limits, and a damaged object gives no value rather than a guess.

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <qpdf/InputSource.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFXRefEntry.hh>
#include <string>

#include "platform/pdflib/raw_value.h"

namespace pdflib {

struct RawParseLimits {
  std::size_t maxDepth = 64;
  std::size_t maxTokens = 4'000'000;
  std::size_t maxTokenLength = 64u << 20;
  std::size_t maxObjectStreamBytes = 128u << 20;
};

// Parses one PDF value starting at the input's current position. Fails (nullopt) on a bad
// token, an unbalanced structure or a limit reached.
std::optional<RawValue> ParseRawValue(const std::shared_ptr<InputSource>& input,
                                      const RawParseLimits& limits = {});

class RawObjectReader {
 public:
  // `source` must be a second input source over the same bytes qpdf reads (qpdf moves the
  // position of its own one whenever it resolves an object). `headerOffset` is where the file's
  // "%PDF-" header stands, which qpdf counts its offsets from (pdf_header.h).
  RawObjectReader(QPDF& qpdf, std::shared_ptr<InputSource> source, qpdf_offset_t headerOffset = 0,
                  RawParseLimits limits = {});

  // The object `og` as written in the document, or nullopt when it cannot be located or read.
  std::optional<RawValue> Read(QPDFObjGen og);

 private:
  std::optional<RawValue> readFromEntry(QPDFObjGen og);
  std::optional<RawValue> readUncompressed(QPDFObjGen og, qpdf_offset_t offset);
  std::optional<RawValue> readCompressed(QPDFObjGen og, int streamNumber);
  std::shared_ptr<std::string> objectStreamData(int streamNumber);
  void loadXref();

  QPDF& qpdf_;
  std::shared_ptr<InputSource> source_;
  qpdf_offset_t headerOffset_ = 0;
  RawParseLimits limits_;
  std::map<QPDFObjGen, QPDFXRefEntry> xref_;
  bool haveXref_ = false;
  int cachedStream_ = 0;
  std::shared_ptr<std::string> cachedStreamData_;
};

}  // namespace pdflib
