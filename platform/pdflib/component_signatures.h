#pragma once
// The PDF signing component's signatures inside a PDF document: the catalog entry
// /ondrevikFolvane (docs/folvane-pdf-format.md), read through qpdf. This header carries no qpdf
// type, so the component (built as C++20) includes it.
//
// Nothing throws: damaged input gives the failure results below. The blocks and /Info texts are
// read against limits for the whole document (below), each object decoded once, so a document
// whose signatures all name one huge block costs what that block costs, not a thousand times it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pdflib {

class Document;

inline constexpr std::size_t kMaxComponentSignatures = 1000;
inline constexpr std::size_t kMaxComponentSignData = std::size_t{64} << 20;
inline constexpr std::size_t kMaxComponentInfo = std::size_t{1} << 20;
// What the signatures of one document hold together, counted per signature in their order (a
// block that several signatures name counts for each of them); the signature whose block or
// /Info would pass it, and every one after it, cannot be fetched. A build may set smaller
// totals: the fuzz target's does, so that a document of many signatures naming one block
// reaches the end of the budget in milliseconds.
#ifndef PDFLIB_COMPONENT_SIGN_DATA_TOTAL
#define PDFLIB_COMPONENT_SIGN_DATA_TOTAL (std::size_t{256} << 20)
#endif
#ifndef PDFLIB_COMPONENT_INFO_TOTAL
#define PDFLIB_COMPONENT_INFO_TOTAL (std::size_t{16} << 20)
#endif
inline constexpr std::size_t kMaxComponentSignDataTotal = PDFLIB_COMPONENT_SIGN_DATA_TOTAL;
inline constexpr std::size_t kMaxComponentInfoTotal = PDFLIB_COMPONENT_INFO_TOTAL;

// A signature's place: the page (from 1) and the rectangle in the document view's coordinates
// (points from the top left corner of the page as shown); page 0 when it has none.
struct ComponentSignaturePlace {
  int page = 0;
  int left = 0, top = 0, right = 0, bottom = 0;
};

enum class ComponentFetch { kOk, kNoSuchSignature, kUnreadable };

class ComponentSignatures {
 public:
  // Null when the file cannot be opened or parsed as a PDF (a TIFF file opens, with no
  // signatures).
  static std::unique_ptr<ComponentSignatures> OpenFile(const std::string& utf8Path);
  static std::unique_ptr<ComponentSignatures> OpenBytes(std::string bytes);
  ~ComponentSignatures();
  ComponentSignatures(const ComponentSignatures&) = delete;
  ComponentSignatures& operator=(const ComponentSignatures&) = delete;

  int Count() const;
  // The decoded /SignData of signature `index` (from 0).
  ComponentFetch SignData(int index, std::vector<std::uint8_t>& out);
  // The /Info bytes (UTF-8 XML); nothing when the signature has none.
  ComponentFetch Info(int index, std::optional<std::string>& out);
  ComponentFetch Place(int index, ComponentSignaturePlace& out);

  // The bytes the stream filters and string copies have produced for this document so far: a
  // block that several signatures name is decoded once.
  std::size_t DecodedBytes() const;

 private:
  struct Impl;
  explicit ComponentSignatures(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// A rectangle of the page's default user space (llx, lly, urx, ury, any order) in the view's
// coordinates of a page whose visible area is `visible` and which is turned clockwise by
// `rotation` (0, 90, 180, 270) degrees.
struct ViewRectangle {
  double left = 0, top = 0, right = 0, bottom = 0;
};
ViewRectangle UserSpaceToView(const double rect[4], const double visible[4], int rotation);

}  // namespace pdflib
