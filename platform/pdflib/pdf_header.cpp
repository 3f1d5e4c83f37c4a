#include "platform/pdflib/pdf_header.h"

namespace pdflib {
namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// The version after "%PDF-" at the source's position, or empty; the same test qpdf makes, on
// the same line (InputSource::readLine), so a NUL or a line end stops the version as it does.
class HeaderFinder : public InputSource::Finder {
 public:
  explicit HeaderFinder(InputSource& source) : source_(source) {}

  bool check() override {
    const qpdf_offset_t at = source_.tell();
    const std::string line = source_.readLine(1024);
    if (line.compare(0, 5, "%PDF-") != 0) return false;
    std::size_t end = 5;
    while (end < line.size() && isDigit(line[end])) ++end;
    if (end == 5 || end + 1 >= line.size() || line[end] != '.' || !isDigit(line[end + 1])) {
      return false;
    }
    ++end;
    while (end < line.size() && isDigit(line[end])) ++end;
    header.found = true;
    header.offset = at;
    header.version = line.substr(5, end - 5);
    return true;
  }

  PdfHeader header;

 private:
  InputSource& source_;
};

}  // namespace

PdfHeader FindPdfHeader(InputSource& source) {
  HeaderFinder finder(source);
  if (!source.findFirst("%PDF-", 0, 1024, finder)) return {};
  return finder.header;
}

}  // namespace pdflib
