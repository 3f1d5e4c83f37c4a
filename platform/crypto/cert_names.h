#pragma once
// The names of a certificate as the platform shows them (CertGetNameString, CertNameToStr) and
// the issuer-and-serial comparison of two certificates (CertCompareCertificate).

#include <cstdint>
#include <span>
#include <string>

namespace crypto {

// The simple display name: the subject's first common name, else its first organisational
// unit, organisation or e-mail address attribute, else the first e-mail address of the subject
// alternative name. Empty when the certificate has none of them or cannot be read.
std::u16string CertificateSimpleDisplayName(std::span<const std::uint8_t> der);

// The subject in simple name form: the attribute values in their encoded order, joined by a
// comma and a blank (several values of one RDN by " + "). Empty when it cannot be read.
std::u16string CertificateSubjectSimpleName(std::span<const std::uint8_t> der);

// The issuer's simple display name, found the same way in the issuer name.
std::u16string CertificateIssuerSimpleDisplayName(std::span<const std::uint8_t> der);

// True when both are certificates with equal issuer names and equal serial numbers.
bool SameIssuerAndSerial(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);

// Case-insensitive substring search as the platform's subject-string lookup makes it (ASCII and
// Latin-1 letters fold); an empty needle is found nowhere.
bool ContainsNoCase(std::u16string_view haystack, std::u16string_view needle);

}  // namespace crypto
