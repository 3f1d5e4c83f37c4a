// The library's exported C functions; everything else in the library is hidden.

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/padlib/hashed_image.h"
#include "platform/padlib/library_session.h"
#include "platform/padlib/ulvastro.h"

#define KV_EXPORT extern "C" __attribute__((visibility("default")))

KV_EXPORT int32_t KvRSADecryptSignData(uint8_t* out, uint32_t* size, const uint8_t* encrypted,
                                       uint32_t encryptedLength, const uint8_t* key,
                                       uint32_t keyLength, const KvWideChar* password,
                                       uint32_t* options) {
  try {
    return padlib::LibrarySession::Instance().DecryptSignData(out, size, encrypted, encryptedLength,
                                                              key, keyLength, password, options);
  } catch (const std::bad_alloc&) {
    return KV_E_OUT_OF_MEMORY;
  }
}

KV_EXPORT void KvControlExit(void) {
  padlib::LibrarySession::Instance().Exit();
}

KV_EXPORT int32_t KvControlGetErrorString(KvWideChar* buffer, uint32_t* sizeInBytes,
                                          int32_t status) {
  if (buffer == nullptr || sizeInBytes == nullptr) return KV_E_INVALIDARG;
  const char16_t* text = padlib::StatusText(status, padlib::UserLocaleIsGerman());
  if (text == nullptr) return KV_E_INVALIDARG;
  const std::size_t length = std::char_traits<char16_t>::length(text);
  const std::size_t needed = (length + 1) * sizeof(char16_t);
  const std::uint32_t capacity = *sizeInBytes;
  *sizeInBytes = static_cast<uint32_t>(needed);
  if (capacity < needed) return KV_E_BUFFER_TOO_SMALL;
  std::copy_n(text, length, buffer);
  buffer[length] = 0;
  return KV_OK;
}

KV_EXPORT int32_t KvRSACreateHashedImage(uint8_t* out, uint32_t* size, const uint8_t* image,
                                         uint32_t imageLength, int32_t reserved,
                                         int32_t /*padType*/, int32_t hashKind) {
  if (size == nullptr || image == nullptr || imageLength == 0 || reserved != 0) {
    return KV_E_INVALIDARG;
  }
  try {
    std::vector<uint8_t> bitmap;
    const int32_t status = padlib::RenderHashedImage({image, imageLength}, hashKind, bitmap);
    if (status != KV_OK) return status;
    const auto length = static_cast<uint32_t>(bitmap.size());
    const uint32_t capacity = *size;
    *size = length;
    if (out == nullptr) return KV_OK;
    if (capacity < length) return KV_E_BUFFER_TOO_SMALL;
    std::memcpy(out, bitmap.data(), length);
    return KV_OK;
  } catch (const std::bad_alloc&) {
    return KV_E_OUT_OF_MEMORY;
  }
}
