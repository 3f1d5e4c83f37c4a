// Input: a decrypted biometric record, byte for byte; the same bytes, one character each, are
// also read as the field's XML information.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "verify/keys/biometric_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> block(data, data + size);
  BiometricRecordTags tags;
  if (FindBiometricRecordTags(block, tags) == S_OK && block.size() > size) {
    // Sign data are never longer than the record that carries them.
    __builtin_trap();
  }
  ParseSignedLength(tags.signedLength);

  const std::u16string xml(data, data + size);
  std::u16string user, version, encoding, machine;
  GetRecordUserId(xml, user);
  GetRecordVersion(xml, version);
  GetRecordEncoding(xml, encoding);
  GetRecordMachine(xml, machine);
  if (user.size() > xml.size() || machine.size() > xml.size()) __builtin_trap();
  return 0;
}
