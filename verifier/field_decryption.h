#pragma once
// The decryption of one PDF signature field's biometric data, as every road that reads them
// takes it (showing them, exporting them): the field's encryption method, the key it needs,
// and the decrypted record. The main window's members that run it are declared in
// dokmora_dlg.h (field_decryption.cpp).

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/crypto/secure_bytes.h"
#include "verify/keys/key_bytes.h"

struct SignatureFieldInfo;

namespace dokmora {

enum class FieldMethod {
  kStandard,  // the Standard method: the built-in Blowfish key, no key needed
  kPad,       // sign data of version 11, encrypted inside the pad: the PKCS #12 key file
  kStore,     // key-encrypted, for a certificate of the certificate store
  kKeyFile,   // key-encrypted, for the key file's key
};

// The working values of one field; made afresh for every field, so nothing of one field
// reaches the next. The key is wiped when it goes.
struct FieldDecryption {
  std::vector<std::uint8_t> encrypted;  // the field's biometric data as stored
  std::vector<std::uint8_t> decrypted;  // the decrypted record (pad: the sign data)
  std::vector<std::uint8_t> rsaSignature, hash1, hash2;  // pad-encrypted fields only
  KeyBytes key;
  FieldMethod method = FieldMethod::kKeyFile;
  std::u16string certificateLabel;  // the certificate the data were encrypted for

  FieldDecryption() = default;
  FieldDecryption(const FieldDecryption&) = delete;
  FieldDecryption& operator=(const FieldDecryption&) = delete;
  ~FieldDecryption() { crypto::Wipe(key); }
};

// How a field's key step or decryption ended for the road.
enum class FieldOutcome {
  kDone,        // go on with this field
  kEndRun,      // the road ends (a cancelled key choice, an unreadable key, a refused key kind)
  kPassedOver,  // the field's data cannot be read: the road goes on with the next field
};

// A signed PDF signature field placed on a page, as the roads that read its biometric data
// find it.
struct SignedFieldRef {
  int index = 0;
  int page = 0;
  std::u16string title;
  std::u16string value;  // the signature dictionary's text
  bool damaged = false;  // the document lost the field's value: `value` is empty
};

// Whether a key file's name ends in the three letters `suffix`, in any case.
bool KeyFileEndsWith(const QString& path, const char* suffix);
// A PEM or KEY file: a key file that the pad library cannot open.
bool IsPemOrKeyFile(const QString& path);

// The certificate the field's data were encrypted for, as the messages name it: /bPRO_sig-
// BioCertRef, else the XML information's file name, else its CERTIFICATE_INFO, else "Unknown".
std::u16string BioCertificateLabel(const SignatureFieldInfo& record);

}  // namespace dokmora
