#include "verifier/certificate_lookup.h"

#include <openssl/asn1.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <QDateTime>
#include <QStringList>
#include <map>
#include <memory>

#include "platform/crypto/cert_names.h"
#include "platform/crypto/private_key.h"
#include "verifier/ui_text.h"

namespace dokmora {
namespace {

struct X509Deleter {
  void operator()(X509* x) const { X509_free(x); }
};
using X509Ptr = std::unique_ptr<X509, X509Deleter>;

X509Ptr ParseCertificate(std::span<const std::uint8_t> der) {
  const unsigned char* p = der.data();
  return X509Ptr(d2i_X509(nullptr, &p, static_cast<long>(der.size())));
}

QString NameText(const X509_NAME* name) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
  if (!bio || X509_NAME_print_ex(bio.get(), name, 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB) < 0) {
    return {};
  }
  char* data = nullptr;
  const long length = BIO_get_mem_data(bio.get(), &data);
  return QString::fromUtf8(data, length);
}

constexpr std::uint32_t kAllPurposes = 2123;

}  // namespace

std::optional<crypto::StoreCertificate> FindStoreCertificateBySubject(
    const std::filesystem::path& storeFolder, const QString& subject) {
  if (subject.isEmpty()) return std::nullopt;
  const crypto::CertificateStore store = crypto::CertificateStore::Open(storeFolder);
  if (!store.opened()) return std::nullopt;
  return store.FindBySubject(subject.toStdU16String());
}

bool CertificateHasPrivateKey(const crypto::StoreCertificate& certificate) {
  if (!certificate.hasPrivateKey) return false;
  std::optional<crypto::PrivateKey> key;
  return crypto::LoadStorePrivateKey(certificate, key) == crypto::StoreKeyStatus::kOk;
}

std::uint32_t PurposeStringId(const std::string& oid) {
  static const std::map<std::string, std::uint32_t> kPurposes = {
      {"1.3.6.1.5.5.7.3.1", 2124},       {"1.3.6.1.5.5.7.3.2", 2125},
      {"1.3.6.1.5.5.7.3.3", 2126},       {"1.3.6.1.5.5.7.3.4", 2127},
      {"1.3.6.1.5.5.7.3.8", 2128},       {"1.3.6.1.5.5.7.3.9", 2148},
      {"1.3.6.1.5.5.7.48.1.5", 2149},    {"1.3.6.1.5.5.7.48.1.2", 2150},
      {"1.3.6.1.4.1.311.2.2.1", 2156},   {"1.3.6.1.4.1.311.10.3.1", 2151},
      {"1.3.6.1.4.1.311.10.3.2", 2157},  {"1.3.6.1.4.1.311.10.3.3", 2152},
      {"2.16.840.1.113730.4.1", 2153},   {"1.3.6.1.5.5.7.3.5", 2129},
      {"1.3.6.1.5.5.7.3.6", 2130},       {"1.3.6.1.5.5.7.3.7", 2131},
      {"1.3.6.1.4.1.311.10.3.4", 2132},  {"1.3.6.1.4.1.311.10.3.5", 2133},
      {"1.3.6.1.4.1.311.10.3.6", 2134},  {"1.3.6.1.4.1.311.10.3.7", 2135},
      {"1.3.6.1.4.1.311.10.3.8", 2136},  {"1.3.6.1.4.1.311.10.6.1", 2137},
      {"1.3.6.1.4.1.311.10.6.2", 2138},  {"1.3.6.1.4.1.311.20.2.2", 2139},
      {"1.3.6.1.4.1.311.61.1.1", 2158},  {"1.3.6.1.4.1.311.10.5.1", 2140},
      {"1.3.6.1.4.1.311.10.5.2", 2159},  {"1.3.6.1.4.1.311.10.3.10", 2141},
      {"1.3.6.1.4.1.311.10.3.11", 2142}, {"1.3.6.1.4.1.311.10.3.12", 2143},
      {"1.3.6.1.5.5.8.2.2", 2144},       {"1.3.6.1.4.1.311.10.3.4.1", 2145},
      {"1.3.6.1.4.1.311.10.3.9", 2146},  {"1.3.6.1.4.1.311.10.12.1", 2147},
      {"1.3.6.1.4.1.311.21.19", 2160},   {"1.3.6.1.4.1.311.21.20", 2161},
      {"1.3.6.1.4.1.311.21.6", 2162},    {"1.3.6.1.4.1.311.21.5", 2163},
      {"1.3.6.1.4.1.311.10.3.13", 2164}, {"1.3.6.1.4.1.311.10.3.14", 2154},
      {"1.3.6.1.4.1.311.10.3.15", 2155}, {"1.3.6.1.4.1.311.10.3.16", 2165},
  };
  const auto it = kPurposes.find(oid);
  return it == kPurposes.end() ? 0 : it->second;
}

QString IntendedPurposes(std::span<const std::uint8_t> certificateDer, const QString& separator) {
  const X509Ptr certificate = ParseCertificate(certificateDer);
  if (!certificate) return Qs(LoadString(kAllPurposes));
  auto* usages = static_cast<EXTENDED_KEY_USAGE*>(
      X509_get_ext_d2i(certificate.get(), NID_ext_key_usage, nullptr, nullptr));
  if (!usages) return Qs(LoadString(kAllPurposes));
  QStringList texts;
  for (int i = 0; i < sk_ASN1_OBJECT_num(usages); ++i) {
    char oid[128] = {};
    OBJ_obj2txt(oid, sizeof oid, sk_ASN1_OBJECT_value(usages, i), 1);
    const std::uint32_t id = PurposeStringId(oid);
    texts << (id != 0 ? Qs(LoadString(id)) : QStringLiteral("?????"));
  }
  sk_ASN1_OBJECT_pop_free(usages, ASN1_OBJECT_free);
  return texts.isEmpty() ? Qs(LoadString(kAllPurposes)) : texts.join(separator);
}

std::optional<QDate> ExpirationDate(std::span<const std::uint8_t> certificateDer) {
  const X509Ptr certificate = ParseCertificate(certificateDer);
  if (!certificate) return std::nullopt;
  struct tm time = {};
  if (ASN1_TIME_to_tm(X509_get0_notAfter(certificate.get()), &time) != 1) return std::nullopt;
  const QDate date(time.tm_year + 1900, time.tm_mon + 1, time.tm_mday);
  return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

QString CertificateDescription(std::span<const std::uint8_t> certificateDer) {
  const X509Ptr certificate = ParseCertificate(certificateDer);
  if (!certificate) return {};
  QStringList lines;
  lines << UiText("Subject: ", "Antragsteller: ") +
               NameText(X509_get_subject_name(certificate.get()));
  lines << UiText("Issuer: ", "Aussteller: ") + NameText(X509_get_issuer_name(certificate.get()));
  if (const ASN1_INTEGER* serial = X509_get0_serialNumber(certificate.get())) {
    QString hex;
    for (int i = 0; i < serial->length; ++i) {
      hex += QString("%1").arg(serial->data[i], 2, 16, QChar('0')).toUpper();
    }
    lines << UiText("Serial number: ", "Seriennummer: ") + hex;
  }
  auto timeText = [](const ASN1_TIME* t) {
    struct tm tm = {};
    if (ASN1_TIME_to_tm(t, &tm) != 1) return QString();
    return QDateTime(QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday),
                     QTime(tm.tm_hour, tm.tm_min, tm.tm_sec), Qt::UTC)
        .toString(Qt::ISODate);
  };
  lines << UiText("Valid from: ", "Gültig ab: ") + timeText(X509_get0_notBefore(certificate.get()));
  lines << UiText("Valid to: ", "Gültig bis: ") + timeText(X509_get0_notAfter(certificate.get()));
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (X509_digest(certificate.get(), EVP_sha256(), digest, &length) == 1) {
    QStringList bytes;
    for (unsigned int i = 0; i < length; ++i) {
      bytes << QString("%1").arg(digest[i], 2, 16, QChar('0')).toUpper();
    }
    lines << "SHA-256: " + bytes.join(':');
  }
  return lines.join('\n');
}

}  // namespace dokmora
