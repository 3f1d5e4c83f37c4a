#pragma once
// SignatureFieldInfo: the working record of one PDF or TIFF signature field while the verifier
// checks or shows it. The verification layer fills it (dictionary values, decryption results,
// pad security results) and the dialogs read it.
//
// The record has two parts. The first, PadSecurityInfo, holds what the pad library and the hash
// checks report about the pad that signed; the pad security and signature viewing dialogs take a
// reference to that part alone, which is why it is a base rather than a member: every field
// reads as record.<field>, and `PadSecurityInfo&` binds to the first part directly.
//
// Texts are UTF-16 (the verifier's text type); the dictionary reader stores values one
// character per byte of the PDF, as the PDF library delivers them. Byte fields are owned byte
// vectors. Hexadecimal texts are upper case, two digits per byte, unless a field says otherwise.
//
// One record lives for one workflow run and is reused for every field of the run: each
// dictionary read starts with Reset. The record is never copied as a whole.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/winapi/hresult.h"

class ReportSink;

// Why the signed byte ranges of a field were refused before any cryptography: a signature's
// ranges are two, the first starts at 0, and the gap between them is exactly the signature
// dictionary's own /Contents string (its delimiters included), in order and inside the file.
// Ranges of any other shape can make a signature taken from another document, or from another
// place of this one, look valid (signature wrapping).
enum class RangeShape : std::uint8_t {
  kUnchecked,      // no byte-range check ran
  kSignature,      // the ranges have a signature's shape
  kNotTwoRanges,   // /ByteRange is not four non-negative integers
  kNotFromStart,   // the first range does not start at 0
  kOverlapping,    // the second range starts before the first ends
  kOutsideFile,    // a range reaches beyond the end of the file (or the file cannot be read)
  kGapNotContents  // the gap between the ranges is not this dictionary's /Contents string
};

// At which time a signer's certificate was judged. A certificate that has expired (or was not
// yet valid) at that time is not trusted. The signer's own word for the time, the signingTime
// attribute of its signature and the dictionary's /M, is shown but never taken: a signer whose
// certificate has expired could write any time it likes.
enum class TrustTime : std::uint8_t {
  kNow,                 // the current time: nothing vouches for when the signature was made
  kSignatureTimestamp,  // a valid time stamp over the signature value, inside the signature
  kDocumentTimestamp,   // a valid document time stamp over the revision the signature is in
  kOwnTime              // a time stamp's own authority: valid now and at the time it stamped
};

// Why a signature did not hold, as far as the checks tell the causes apart. Set by the check
// that ran when the verdict is not valid; kNone otherwise.
enum class SignatureFailure : std::uint8_t {
  kNone,
  kNoSignatureValue,         // the dictionary holds no signature value to check
  kUnreadableSignature,      // the signature value cannot be parsed as its kind of signature
  kNoSigner,                 // the signed data names no signer
  kNoSignerCertificate,      // the signed data does not hold the certificate of its signer
  kUnreadableCertificate,    // the certificate that the dictionary holds cannot be read
  kUnsupportedAlgorithm,     // the signature's digest algorithm is not one the check knows
  kUnreadableRanges,         // the signed bytes cannot be read from the file
  kNoMessageDigest,          // the signed attributes hold no digest of the signed bytes
  kAttributeDigestMismatch,  // the digest of the signed bytes differs from messageDigest
  kSignatureMismatch,        // the signature does not verify with the certificate's key
  kSignedDigestMismatch,     // the key made the signature, over another digest than the bytes'
  kSignatureOrBytes,         // no signed attributes and no way to tell a changed byte from a
                             // wrong key: the signature does not hold over the signed bytes
  kNoEmbeddedDigest,         // a message that should carry the bytes' digest carries none
  kEmbeddedDigestMismatch,   // the digest inside the signed message differs from the bytes'
  kImprintMismatch,          // a time stamp's message imprint differs from the bytes' digest
  kMakerFilter,              // signed with the maker's own filter, which only its plug-in checks
};

// The texts a signature dictionary declares, as a person reads them: each value decoded as a
// PDF text string (the escapes of a literal string, a hexadecimal string's digits, UTF-16BE or
// UTF-8 after a byte-order mark, else PDFDocEncoding).
struct DeclaredTexts {
  std::u16string name;         // /Name
  std::u16string reason;       // /Reason
  std::u16string location;     // /Location
  std::u16string contactInfo;  // /ContactInfo
  std::u16string signingTime;  // /M
};

// Whether the certificate that proved hash 2 belongs to a trusted pad maker.
enum class PadCertificateCheck : std::uint8_t {
  kNotChecked,   // no pad signature check has run, or it found no certificate
  kNotVerified,  // no folder of trusted pad-maker certificates is set: the pad is not verified
  kTrusted,      // the certificate chains to the folder's certificates
  kUntrusted,    // it does not (padCertificateProblem says why)
};

struct PadSecurityInfo {
  PadSecurityInfo() = default;
  ~PadSecurityInfo() = default;

  bool present = false;              // the pad library decrypted this field's data
  std::uint32_t deviceOptions = 0;   // the pad's device-option bits
  std::u16string contentLengthText;  // <contentLength> as found in the decrypted block
  std::uint32_t contentLength = 0;   // leading document bytes that hash 1 covers
  std::uint32_t originalLength = 0;  // signed length of a content-signing field
  HRESULT hash2Status = E_FAIL;      // S_OK valid; a CNG status or E_FAIL otherwise
  // Leading bytes of the signed data (hash 2 then hash 1 in COMBINATION mode) that the valid pad
  // signature covers; 0 unless hash2Status is S_OK (see PadSignatureCovers).
  std::size_t padSignatureExtent = 0;
  std::u16string timestamp;        // the pad's time stamp, formatted
  std::u16string serial;           // the pad's serial number, decimal
  std::u16string keySource;        // origin of the pad's signing key, display text
  std::u16string firmware;         // "major.minor"
  std::u16string hash1Stored;      // hash 1 as the pad reported it, hex
  std::u16string hash1Computed;    // hash 1 recomputed over the document, hex
  std::u16string hash2;            // hash 2 as the pad reported it, hex
  std::u16string rsaSignatureHex;  // the pad's RSA signature, hex
  std::u16string rsaScheme;        // <RSAScheme>, or "Unknown"
  std::u16string securityMode;     // "COMBINATION", "HASH1" or "HASH2"
  std::u16string hashAlgorithm;    // digest algorithm of a content-signing field
  std::u16string hash1Algorithm;   // "SHA1", "SHA256" or "SHA512"
  std::u16string checksum;         // checksum of a content-signing field
  std::u16string padSigningCert;   // the pad's signing certificate, Base64 of DER
  std::u16string signer;           // display name of the certificate that proved hash 2
  bool keyIsPkcs12 = false;        // the loaded private key file is PKCS #12

  // Beside hash2Status, which stays the signature's own verdict: whether the certificate that
  // proved hash 2 comes from a trusted pad maker (see padMakerCertificateFolder). Reset clears
  // both.
  PadCertificateCheck padCertificateCheck = PadCertificateCheck::kNotChecked;
  std::u16string padCertificateProblem;  // why it is not trusted
};

struct SignatureFieldInfo : PadSecurityInfo {
  // `ownerWindow` receives the error reports of this record (see error_reporting.h); null
  // sends them to the diagnostic output only.
  explicit SignatureFieldInfo(ReportSink* ownerWindow = nullptr);
  ~SignatureFieldInfo() = default;
  SignatureFieldInfo(const SignatureFieldInfo&) = delete;
  SignatureFieldInfo& operator=(const SignatureFieldInfo&) = delete;

  // Back to the state in which nothing has been read. Keeps `checksum`, `keyIsPkcs12`,
  // `ownerWindow`, `showErrors`, `trustStoreFolder` and `padMakerCertificateFolder`, so a key
  // loaded for one field stays marked across the fields of a run and a content-signing checksum
  // survives a dictionary read.
  void Reset();

  std::u16string GetDocumentHash() const { return documentHash; }
  std::u16string GetFilter() const { return filter; }
  std::u16string GetXmlInfo() const { return xmlInfo; }
  std::u16string GetName() const { return name; }
  std::u16string GetReason() const { return reason; }
  std::u16string GetSigningTime() const { return signingTime; }
  std::u16string GetSdVersion() const { return sdVersion; }
  std::u16string GetBioCertRef() const { return bioCertRef; }
  std::u16string GetBioCertFileName() const { return bioCertFileName; }
  std::u16string GetSoftwareVersion() const { return softwareVersion; }
  std::u16string GetDeviceId() const { return deviceId; }
  std::u16string GetSigVersion() const { return sigVersion; }

  // Replaces `signerCertificate` by a copy of `certificate`.
  void SetSignerCertificate(const std::vector<std::uint8_t>& certificate);

  std::u16string byteRange;             // /ByteRange: four decimal integers a b c d
  std::u16string documentHash;          // hex digest of the two signed byte ranges
  std::u16string filter;                // /Filter without its slash
  std::u16string subFilter;             // /SubFilter without its slash
  std::u16string name;                  // /Name, the signer's name
  std::u16string bioData;               // encrypted biometric data as text (Base64 or hex)
  std::u16string sdVersion = u"10";     // /prop_SDVersion; "10" when absent
  std::u16string signingTime;           // /M as in the PDF
  std::u16string location;              // /Location
  std::u16string reason;                // /Reason
  std::u16string xmlInfo;               // the maker's XML signature information
  std::u16string contents;              // /Contents, hex
  std::u16string bioCertRef;            // /bPRO_sigBioCertRef
  std::u16string deviceModel;           // /bPRO_sigDeviceModel
  std::u16string deviceMakerContact;    // /bPRO_sigDeviceMakerContact
  std::u16string deviceMaker;           // /bPRO_sigDeviceMaker
  std::u16string deviceId;              // /bPRO_sigDeviceId
  std::u16string sigVersion;            // /bPRO_sigVersion
  std::u16string softwareVersion;       // /bPRO_sigSoftwareVersion
  std::u16string softwareMakerContact;  // /bPRO_sigSoftwareMakerContact
  std::u16string softwareMaker;         // /bPRO_sigSoftwareMaker
  std::u16string bioCertFileName;       // biometric encryption certificate's file name (XML)
  // DER of the signer's certificate (for adbe.pkcs7.sha1: the whole PKCS #7 blob).
  std::vector<std::uint8_t> signerCertificate;
  ReportSink* ownerWindow = nullptr;  // receives the error reports
  bool showErrors = false;            // reports appear as message boxes only when true

  // Beside the signature verdict: whether the signer's certificate chains to a trusted root and
  // was valid at signing time. A verified signature by an untrusted or expired signer stays a
  // verified signature; this says whether its signer is trusted. Reset clears both.
  bool trusted = false;
  std::u16string trustProblem;  // why the signer is not trusted (empty when trusted or unchecked)
  // When the certificate was judged: `trustTime` (seconds since 1970) for a time stamp, with
  // the name of its authority; nothing for the current time. `timestampProblem` says why a
  // time stamp that the signature carries does not count (empty when none or when it counts).
  TrustTime trustTimeSource = TrustTime::kNow;
  std::optional<std::int64_t> trustTime;
  std::u16string trustTimeAuthority;
  std::u16string timestampProblem;
  // A document time stamp (ETSI.RFC3161) whose token, imprint and authority hold: the time it
  // vouches the stamped revision existed by.
  std::optional<std::int64_t> timestampTime;
  // The verdict comes from the maker's DictionarySeal, not from a signature: the seal holds or
  // not, but nothing in it says who made the document, nor that nobody forged the seal.
  bool sealed = false;
  // The subject of the certificate whose key proved the signature ("CN = ..., O = ..."), and
  // its simple display name (its common name), set once a signature holds; empty otherwise.
  std::u16string signerSubject;
  std::u16string signerDisplayName;
  // What the byte-range check found out about the ranges and the file, beside the status:
  // whether the ranges have a signature's shape, where the signed range ends (c + d, -1 when
  // not known) and how long the file is (-1 when not known). A signed end before the file's end
  // is ByteRangeStatus 1: the document was changed after this signature.
  RangeShape rangeShape = RangeShape::kUnchecked;
  std::int64_t signedEnd = -1;
  std::int64_t fileSize = -1;
  // What the dictionary declares, decoded for display. The fields above keep the values as
  // read, for what compares, hashes or reads them further. Reset empties them.
  DeclaredTexts shown;
  // Why the signature did not hold (kNone while it holds or nothing was checked).
  SignatureFailure failure = SignatureFailure::kNone;
  // Folder of extra trusted root certificates (PEM or DER files), besides the system's CA
  // bundle; a setting of the program, passed in by the workflow. Empty: system bundle only.
  std::filesystem::path trustStoreFolder;
  // Folder of the certificates of trusted pad makers (PEM or DER files); a setting of the
  // program, passed in by the workflow. Empty: pad certificates are not verified.
  std::filesystem::path padMakerCertificateFolder;
};
