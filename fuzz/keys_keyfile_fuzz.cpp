// Arbitrary bytes as a key file, through every reader a key file meets.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "verify/keys/bio_decryption.h"
#include "verify/keys/private_key_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> bytes(data, data + size);

  KeyBytes pem(bytes.begin(), bytes.end());
  if (DecodePemPrivateKey(pem) >= 0) {
    // A key that loads: decrypt a block with it, as the PEM and KEY path does.
    std::vector<std::uint8_t> out;
    RsaDecryptWithPkcs8Key(out, std::vector<std::uint8_t>(128, 0x42), pem, false, false);
  }

  KeyBytes der(bytes.begin(), bytes.end());
  if (IsPkcs8RsaPrivateKey(der) >= 0) {
    std::vector<std::uint8_t> out;
    RsaDecryptWithPkcs8Key(out, std::vector<std::uint8_t>(256, 0x17), der, false, true);
  }

  if (IsPkcs12Blob(bytes) >= 0) {
    CheckPkcs12Password(bytes, u"");
    CheckPkcs12Password(bytes, u"secret");
    std::vector<std::uint8_t> out;
    RsaDecryptWithPkcs12(std::vector<std::uint8_t>(256, 0x17), bytes, u"", out);
  }
  return 0;
}
