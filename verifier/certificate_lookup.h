#pragma once
// The certificate-store side of the key choice: finding a store certificate by its subject,
// whether it has its private key, and the texts the certificate list shows of a certificate.
// The store is the certificate-store folder that stands in for the user's "My" store
// (platform/crypto/cert_store.h).

#include <QDate>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "platform/crypto/cert_store.h"

namespace dokmora {

// The first certificate of the store whose subject in simple name form contains `subject`
// (compared without regard to case). Nothing for an empty subject or a store that cannot be
// opened.
std::optional<crypto::StoreCertificate> FindStoreCertificateBySubject(
    const std::filesystem::path& storeFolder, const QString& subject);

// True when the store holds the certificate's private key and that key matches it.
bool CertificateHasPrivateKey(const crypto::StoreCertificate& certificate);

// The certificate's enhanced key usages as the list shows them: the text of each known usage
// ("?????" for another), joined by `separator`; "<All>" (string 2123) without the extension or
// with an empty one.
QString IntendedPurposes(std::span<const std::uint8_t> certificateDer, const QString& separator);

// The string id of an enhanced-key-usage OID (dotted text), or 0 for one the table lacks.
std::uint32_t PurposeStringId(const std::string& oid);

// The last day of the certificate's validity (UTC).
std::optional<QDate> ExpirationDate(std::span<const std::uint8_t> certificateDer);

// A few lines describing the certificate (subject, issuer, serial number, validity,
// fingerprint) for the certificate viewer.
QString CertificateDescription(std::span<const std::uint8_t> certificateDer);

}  // namespace dokmora
