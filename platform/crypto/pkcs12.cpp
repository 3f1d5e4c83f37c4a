#include "platform/crypto/pkcs12.h"

#include <openssl/err.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <algorithm>

#include "platform/crypto/openssl_ptr.h"
#include "platform/crypto/openssl_text.h"
#include "platform/crypto/providers.h"

namespace crypto {

using namespace detail;

namespace {

using Pkcs12Ptr = std::unique_ptr<PKCS12, Deleter<PKCS12_free>>;

void FreePkcs7Stack(STACK_OF(PKCS7) * stack) {
  sk_PKCS7_pop_free(stack, PKCS7_free);
}
using Pkcs7StackPtr = std::unique_ptr<STACK_OF(PKCS7), Deleter<FreePkcs7Stack>>;

void FreeSafeBagStack(STACK_OF(PKCS12_SAFEBAG) * stack) {
  sk_PKCS12_SAFEBAG_pop_free(stack, PKCS12_SAFEBAG_free);
}
using SafeBagStackPtr = std::unique_ptr<STACK_OF(PKCS12_SAFEBAG), Deleter<FreeSafeBagStack>>;

Pkcs12Ptr ParsePkcs12(std::span<const std::uint8_t> bytes) {
  InitializeProviders();
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX)) return nullptr;
  const unsigned char* p = bytes.data();
  Pkcs12Ptr pkcs12(d2i_PKCS12(nullptr, &p, static_cast<long>(bytes.size())));
  ERR_clear_error();
  return pkcs12;
}

// Counts the iterations that key derivations of a file ask for, before any of them runs.
class IterationBudget {
 public:
  // False once the total goes beyond the limit, or for a count that cannot be read.
  bool Spend(const ASN1_INTEGER* iterations) {
    const long n = iterations ? ASN1_INTEGER_get(iterations) : 1;
    if (n <= 0 || n > kMaxPkcs12Iterations - spent_) {
      exceeded_ = true;
      return false;
    }
    spent_ += n;
    return true;
  }
  bool Spend(long n) {
    if (n <= 0 || n > kMaxPkcs12Iterations - spent_) {
      exceeded_ = true;
      return false;
    }
    spent_ += n;
    return true;
  }
  // The derivation an algorithm identifier describes: PBES2 (PBKDF2 or scrypt) or a PKCS #5
  // v1 / PKCS #12 password-based scheme.
  bool SpendFor(const X509_ALGOR* algorithm) {
    const ASN1_OBJECT* oid = nullptr;
    int parameterType = 0;
    const void* parameterValue = nullptr;
    X509_ALGOR_get0(&oid, &parameterType, &parameterValue, algorithm);
    if (parameterType != V_ASN1_SEQUENCE || parameterValue == nullptr) return Spend(1);
    ASN1_TYPE parameter;
    parameter.type = V_ASN1_SEQUENCE;
    parameter.value.sequence =
        const_cast<ASN1_STRING*>(static_cast<const ASN1_STRING*>(parameterValue));
    if (OBJ_obj2nid(oid) == NID_pbes2) {
      PBE2PARAM* pbes2 =
          static_cast<PBE2PARAM*>(ASN1_TYPE_unpack_sequence(ASN1_ITEM_rptr(PBE2PARAM), &parameter));
      if (!pbes2) return Spend(1);  // the derivation itself will fail on it
      bool ok = true;
      const ASN1_OBJECT* kdf = nullptr;
      int kdfType = 0;
      const void* kdfValue = nullptr;
      X509_ALGOR_get0(&kdf, &kdfType, &kdfValue, pbes2->keyfunc);
      if (kdfType == V_ASN1_SEQUENCE && kdfValue != nullptr) {
        ASN1_TYPE kdfParameter;
        kdfParameter.type = V_ASN1_SEQUENCE;
        kdfParameter.value.sequence =
            const_cast<ASN1_STRING*>(static_cast<const ASN1_STRING*>(kdfValue));
        if (OBJ_obj2nid(kdf) == NID_id_pbkdf2) {
          PBKDF2PARAM* pbkdf2 = static_cast<PBKDF2PARAM*>(
              ASN1_TYPE_unpack_sequence(ASN1_ITEM_rptr(PBKDF2PARAM), &kdfParameter));
          if (pbkdf2) ok = Spend(pbkdf2->iter);
          PBKDF2PARAM_free(pbkdf2);
        } else if (OBJ_obj2nid(kdf) == NID_id_scrypt) {
          SCRYPT_PARAMS* scrypt = static_cast<SCRYPT_PARAMS*>(
              ASN1_TYPE_unpack_sequence(ASN1_ITEM_rptr(SCRYPT_PARAMS), &kdfParameter));
          if (scrypt) {
            // Work grows with N x p; OpenSSL itself caps scrypt's memory.
            const long n = ASN1_INTEGER_get(scrypt->costParameter);
            const long p = ASN1_INTEGER_get(scrypt->parallelizationParameter);
            ok = n > 0 && p > 0 && n <= kMaxPkcs12Iterations / p && Spend(n * p);
            if (!ok) exceeded_ = true;
          }
          SCRYPT_PARAMS_free(scrypt);
        }
      }
      PBE2PARAM_free(pbes2);
      return ok;
    }
    PBEPARAM* pbe =
        static_cast<PBEPARAM*>(ASN1_TYPE_unpack_sequence(ASN1_ITEM_rptr(PBEPARAM), &parameter));
    const bool ok = pbe ? Spend(pbe->iter) : Spend(1);
    PBEPARAM_free(pbe);
    return ok;
  }
  bool exceeded() const { return exceeded_; }

 private:
  long spent_ = 0;
  bool exceeded_ = false;
};

constexpr int kMaxBagDepth = 8;

bool CheckBags(const STACK_OF(PKCS12_SAFEBAG) * bags, IterationBudget& budget, int depth) {
  if (depth > kMaxBagDepth) return false;
  for (int i = 0; i < sk_PKCS12_SAFEBAG_num(bags); ++i) {
    const PKCS12_SAFEBAG* bag = sk_PKCS12_SAFEBAG_value(bags, i);
    switch (PKCS12_SAFEBAG_get_nid(bag)) {
      case NID_pkcs8ShroudedKeyBag: {
        const X509_ALGOR* algorithm = nullptr;
        X509_SIG_get0(PKCS12_SAFEBAG_get0_pkcs8(bag), &algorithm, nullptr);
        if (algorithm && !budget.SpendFor(algorithm)) return false;
        break;
      }
      case NID_safeContentsBag:
        if (!CheckBags(PKCS12_SAFEBAG_get0_safes(bag), budget, depth + 1)) return false;
        break;
      default:
        break;
    }
  }
  return true;
}

// Walks the file as PKCS12_parse will, adding up what its key derivations cost, and decides
// which form of an empty password the file takes. False when the file is too costly or cannot
// be opened with the password.
bool PrepareImport(PKCS12* pkcs12, const char*& password, IterationBudget& budget) {
  if (PKCS12_mac_present(pkcs12)) {
    const ASN1_INTEGER* iterations = nullptr;
    PKCS12_get0_mac(nullptr, nullptr, nullptr, &iterations, pkcs12);
    if (!budget.Spend(iterations)) return false;
    // A file made without a password has its MAC keyed either by no password at all or by an
    // empty one; both are tried, as the platform does.
    if (password[0] == '\0') {
      if (!budget.Spend(iterations)) return false;
      if (PKCS12_verify_mac(pkcs12, nullptr, 0) == 1) {
        password = nullptr;
      } else if (PKCS12_verify_mac(pkcs12, "", 0) != 1) {
        return false;
      }
    } else if (PKCS12_verify_mac(pkcs12, password, -1) != 1) {
      return false;
    }
  }
  Pkcs7StackPtr safes(PKCS12_unpack_authsafes(pkcs12));
  if (!safes) return false;
  for (int i = 0; i < sk_PKCS7_num(safes.get()); ++i) {
    PKCS7* safe = sk_PKCS7_value(safes.get(), i);
    SafeBagStackPtr bags;
    switch (OBJ_obj2nid(safe->type)) {
      case NID_pkcs7_data:
        bags.reset(PKCS12_unpack_p7data(safe));
        break;
      case NID_pkcs7_encrypted:
        if (!safe->d.encrypted || !safe->d.encrypted->enc_data ||
            !budget.SpendFor(safe->d.encrypted->enc_data->algorithm)) {
          return false;
        }
        bags.reset(PKCS12_unpack_p7encdata(safe, password, -1));
        break;
      default:
        continue;  // PKCS12_parse skips other kinds as well
    }
    if (!bags || !CheckBags(bags.get(), budget, 0)) return false;
  }
  return true;
}

Der ToDer(X509* certificate) {
  unsigned char* der = nullptr;
  const int length = i2d_X509(certificate, &der);
  Der out;
  if (length > 0) out.assign(der, der + length);
  OPENSSL_free(der);
  return out;
}

}  // namespace

bool IsPfxBlob(std::span<const std::uint8_t> bytes) {
  return ParsePkcs12(bytes) != nullptr;
}

Pkcs12Status ImportPkcs12(std::span<const std::uint8_t> bytes, std::u16string_view password,
                          Pkcs12Contents& contents) {
  contents = Pkcs12Contents{};
  Pkcs12Ptr pkcs12 = ParsePkcs12(bytes);
  if (!pkcs12) return Pkcs12Status::kNotPkcs12;

  const SecureBytes utf8 = PasswordToUtf8(password);
  const char* pass = reinterpret_cast<const char*>(utf8.data());
  IterationBudget budget;
  const bool prepared = PrepareImport(pkcs12.get(), pass, budget);
  ERR_clear_error();
  if (!prepared) {
    return budget.exceeded() ? Pkcs12Status::kTooCostly : Pkcs12Status::kWrongPasswordOrDamaged;
  }

  EVP_PKEY* key = nullptr;
  X509* certificate = nullptr;
  STACK_OF(X509)* others = nullptr;
  const int parsed = PKCS12_parse(pkcs12.get(), pass, &key, &certificate, &others);
  ERR_clear_error();
  EvpPkeyPtr keyOwner(key);
  X509Ptr certificateOwner(certificate);
  X509StackPtr othersOwner(others);
  if (parsed != 1) return Pkcs12Status::kWrongPasswordOrDamaged;

  // Every certificate of the file, the one PKCS12_parse paired with the key first.
  std::vector<X509*> all;
  if (certificate) all.push_back(certificate);
  for (int i = 0; others && i < sk_X509_num(others); ++i) all.push_back(sk_X509_value(others, i));

  X509* keyCertificate = nullptr;
  if (key) {
    for (X509* candidate : all) {
      if (X509_check_private_key(candidate, key) == 1) {
        keyCertificate = candidate;
        break;
      }
    }
    ERR_clear_error();
  }
  for (X509* candidate : all) {
    if (candidate != keyCertificate) contents.chain.push_back(ToDer(candidate));
  }
  if (!keyCertificate) return Pkcs12Status::kNoPrivateKey;
  contents.certificate = ToDer(keyCertificate);
  int aliasLength = 0;
  if (const unsigned char* alias = X509_alias_get0(keyCertificate, &aliasLength)) {
    // The friendly name is a C string to the platform: it ends at its first NUL.
    const unsigned char* end = std::find(alias, alias + std::max(aliasLength, 0), 0);
    contents.friendlyName = OpenSslUtf8ToUtf16(alias, static_cast<int>(end - alias));
  }
  contents.key.emplace(keyOwner.release());
  return Pkcs12Status::kOk;
}

}  // namespace crypto
