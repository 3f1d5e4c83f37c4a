#pragma once
// Signed content that is read piece by piece (the byte ranges of a document), so that a
// signature over a large file is checked without holding the file in memory.

#include <cstddef>
#include <cstdint>
#include <functional>

namespace crypto {

using ChunkSink = std::function<void(const std::uint8_t* data, std::size_t length)>;
// Hands the whole content to `sink`, in order, in chunks; false when it cannot be read (the
// check then fails).
using ContentFeeder = std::function<bool(const ChunkSink& sink)>;

}  // namespace crypto
