#include "platform/crypto/cert_names.h"

#include <openssl/err.h>
#include <openssl/x509v3.h>

#include <algorithm>

#include "platform/crypto/openssl_ptr.h"
#include "platform/crypto/openssl_text.h"

namespace crypto {

using namespace detail;

namespace {

std::u16string EntryText(const X509_NAME_ENTRY* entry) {
  unsigned char* utf8 = nullptr;
  const int length = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(entry));
  std::u16string text;
  if (length >= 0) text = OpenSslUtf8ToUtf16(utf8, length);
  OPENSSL_free(utf8);
  ERR_clear_error();
  return text;
}

std::u16string FirstOf(const X509_NAME* name, int nid) {
  const int index = X509_NAME_get_index_by_NID(name, nid, -1);
  if (index < 0) return {};
  return EntryText(X509_NAME_get_entry(name, index));
}

std::u16string SimpleDisplayName(X509* certificate, const X509_NAME* name, bool subject) {
  for (int nid :
       {NID_commonName, NID_organizationalUnitName, NID_organizationName, NID_pkcs9_emailAddress}) {
    std::u16string text = FirstOf(name, nid);
    if (!text.empty()) return text;
  }
  const int extension = subject ? NID_subject_alt_name : NID_issuer_alt_name;
  auto* names =
      static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(certificate, extension, nullptr, nullptr));
  std::u16string text;
  for (int i = 0; names && i < sk_GENERAL_NAME_num(names) && text.empty(); ++i) {
    const GENERAL_NAME* general = sk_GENERAL_NAME_value(names, i);
    if (general->type == GEN_EMAIL) {
      text = OpenSslUtf8ToUtf16(ASN1_STRING_get0_data(general->d.rfc822Name),
                                ASN1_STRING_length(general->d.rfc822Name));
    }
  }
  GENERAL_NAMES_free(names);
  ERR_clear_error();
  return text;
}

char16_t Fold(char16_t c) {
  if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) {
    return static_cast<char16_t>(c + 0x20);
  }
  return c;
}

}  // namespace

std::u16string CertificateSimpleDisplayName(std::span<const std::uint8_t> der) {
  X509Ptr certificate = ParseCertificate(der);
  if (!certificate) return {};
  return SimpleDisplayName(certificate.get(), X509_get_subject_name(certificate.get()), true);
}

std::u16string CertificateIssuerSimpleDisplayName(std::span<const std::uint8_t> der) {
  X509Ptr certificate = ParseCertificate(der);
  if (!certificate) return {};
  return SimpleDisplayName(certificate.get(), X509_get_issuer_name(certificate.get()), false);
}

std::u16string CertificateSubjectSimpleName(std::span<const std::uint8_t> der) {
  X509Ptr certificate = ParseCertificate(der);
  if (!certificate) return {};
  const X509_NAME* name = X509_get_subject_name(certificate.get());
  std::u16string text;
  int previousSet = -1;
  for (int i = 0; i < X509_NAME_entry_count(name); ++i) {
    const X509_NAME_ENTRY* entry = X509_NAME_get_entry(name, i);
    const int set = X509_NAME_ENTRY_set(entry);
    if (i > 0) text += set == previousSet ? u" + " : u", ";
    previousSet = set;
    text += EntryText(entry);
  }
  return text;
}

bool SameIssuerAndSerial(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
  X509Ptr first = ParseCertificate(a);
  X509Ptr second = ParseCertificate(b);
  if (!first || !second) return false;
  return X509_NAME_cmp(X509_get_issuer_name(first.get()), X509_get_issuer_name(second.get())) ==
             0 &&
         ASN1_INTEGER_cmp(X509_get0_serialNumber(first.get()),
                          X509_get0_serialNumber(second.get())) == 0;
}

bool ContainsNoCase(std::u16string_view haystack, std::u16string_view needle) {
  if (needle.empty() || needle.size() > haystack.size()) return false;
  const auto found = std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end(),
                                 [](char16_t x, char16_t y) { return Fold(x) == Fold(y); });
  return found != haystack.end();
}

}  // namespace crypto
