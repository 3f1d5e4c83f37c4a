#include "platform/pdflib/stream_data.h"

#include <qpdf/Pipeline.hh>
#include <stdexcept>

namespace pdflib {
namespace {

class CappedPipeline : public Pipeline {
 public:
  CappedPipeline(std::string& out, std::size_t cap, std::size_t& produced)
      : Pipeline("capped", nullptr), out_(out), cap_(cap), produced_(produced) {}
  void write(unsigned char const* data, size_t len) override {
    produced_ += len;
    if (len > cap_ - out_.size()) throw std::length_error("stream too large");
    out_.append(reinterpret_cast<const char*>(data), len);
  }
  void finish() override {}

 private:
  std::string& out_;
  std::size_t cap_;
  std::size_t& produced_;
};

}  // namespace

std::optional<std::string> DecodedStreamData(QPDFObjectHandle stream, std::size_t cap) {
  std::size_t produced = 0;
  return DecodedStreamData(stream, cap, produced);
}

std::optional<std::string> DecodedStreamData(QPDFObjectHandle stream, std::size_t cap,
                                             std::size_t& produced) {
  produced = 0;
  std::string data;
  CappedPipeline sink(data, cap, produced);
  if (!stream.pipeStreamData(&sink, nullptr, 0, qpdf_dl_generalized, true, false)) {
    return std::nullopt;
  }
  return data;
}

}  // namespace pdflib
