#pragma once
// The reader of a PDF field's signature dictionary, as the PDF library renders it (one
// character per byte of the PDF, each key followed by one blank, name values ended by a line
// feed; see docs/pdf-signature-dictionary.md), into a SignatureFieldInfo.
//
//  - VerifyPdfSignatureDictionary serves the integrity check: it reads the dictionary, picks
//    the check by the sub-filter, runs it and says whether the field is valid.
//  - ReadPdfSignatureBioData serves showing and exporting signature data: it reads more of the
//    maker's keys, takes the signer certificate and decodes the encrypted biometric data.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/winapi/hresult.h"

class DocumentVerification;
struct SignatureFieldInfo;

// The result of VerifyPdfSignatureDictionary for a field signed with the maker's own PDF filter
// ("ondrevik.folvane"), which only the maker's plug-in can judge.
inline constexpr HRESULT kMakerFilterSignature = -9;

// Reads the dictionary and verifies the field. `valid` is true exactly when the chosen check
// gives ByteRangeStatus 0 or 1; false on every other path. Returns the check's HRESULT,
// kMakerFilterSignature for the maker's filter, E_FAIL when there is nothing to check.
// `byteRangeStatus`, when given, receives the check's ByteRangeStatus: 0 when the signed ranges
// cover the whole file but the signature's own value, 1 when the file goes on after them (it
// was changed after this signature), 2 when the signature does not hold, 4 when no check ran
// (the maker's filter, nothing to check). adbe.x509.rsa_sha1 without the maker's /Certsize is
// checked with the certificates of /Cert (VerifyX509RsaSha1). The DictionarySeal is a check
// over the ranges too, but no signature: the record's `sealed` says that the verdict is a
// seal's, which anyone holding one sealed document can forge; it is never to be shown as a
// valid signature.
//
// Before any cryptography the ranges must have a signature's shape (`rangeShape`); any other
// shape makes the field invalid with status 2. Beside the verdict the record tells who signed
// (`signerSubject`), whether the signer is trusted, and where the signed range ends in the file.
// The checks of one document share `document` (see DocumentVerification).
HRESULT VerifyPdfSignatureDictionary(SignatureFieldInfo& record, DocumentVerification& document,
                                     std::u16string_view dictionary, bool& valid,
                                     int* byteRangeStatus = nullptr);
// The same with a DocumentVerification of its own (and the record's trust folder).
HRESULT VerifyPdfSignatureDictionary(SignatureFieldInfo& record,
                                     const std::filesystem::path& document,
                                     std::u16string_view dictionary, bool& valid,
                                     int* byteRangeStatus = nullptr);

// Reads the keys of the verification reader into the record (after a Reset) and checks
// nothing: the name, reason, time and ranges that a dictionary declares. E_FAIL for an empty
// dictionary.
HRESULT ReadPdfSignatureDictionary(SignatureFieldInfo& record, std::u16string_view dictionary);

// Reads the dictionary for decryption: fills the record, takes the signer certificate and
// decodes the biometric data (Base64 or hexadecimal) into `bioData`. S_OK on success; E_FAIL for
// an empty dictionary, biometric data of ten characters or fewer, or data that do not decode
// (then `bioData` keeps its content).
HRESULT ReadPdfSignatureBioData(SignatureFieldInfo& record, std::u16string_view dictionary,
                                std::vector<std::uint8_t>& bioData);

// Fills `bioCertFileName` from the XML signature information `xml`:
// SIGNATURE_INFO//CERT//BIOENC_FILENAME, else SIGNATURE_INFO//CERT//CIPHERENC_FILENAME. Without
// either node the field keeps its content.
void GetBioCertificateReference(SignatureFieldInfo& record, std::u16string_view xml);

// The text of SIGNATURE_INFO//CERTIFICATE_INFO in the record's `xmlInfo`, or an empty text.
std::u16string GetCertificateInfoFromXml(const SignatureFieldInfo& record);

// True when the field was signed with the maker's PDF plug-in (by its XML information or its
// filter).
bool IsPluginSignature(const SignatureFieldInfo& record);

// The last certificate of a PKCS #7 signed message, as DER: S_OK, or E_FAIL when the message
// cannot be read or holds none.
HRESULT GetLastCertificateOfPkcs7(std::span<const std::uint8_t> message,
                                  std::vector<std::uint8_t>& certificate);

// The certificate that the message's first SignerInfo names; when the message does not hold it,
// the last certificate, as GetLastCertificateOfPkcs7.
HRESULT GetSignerCertificateOfPkcs7(std::span<const std::uint8_t> message,
                                    std::vector<std::uint8_t>& certificate);
