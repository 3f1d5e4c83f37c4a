#pragma once
// Key bytes: what the decryptions take as the private key. For a PKCS #12 file they are the
// file's bytes unchanged; for a PEM or KEY file the DER of a PKCS #8 PrivateKeyInfo holding an
// RSA private key (SignatureFieldInfo::keyIsPkcs12 tells which). Their storage is wiped when it
// is freed; callers Wipe() them as soon as they are no longer needed.

#include "platform/crypto/secure_bytes.h"

using KeyBytes = crypto::SecureBytes;
