#include "verify/signature_field_info.h"

SignatureFieldInfo::SignatureFieldInfo(ReportSink* owner) {
  Reset();
  keyIsPkcs12 = false;
  checksum.clear();
  ownerWindow = owner;
  showErrors = false;
}

void SignatureFieldInfo::Reset() {
  for (std::u16string* text :
       {&byteRange,     &documentHash,   &filter,      &subFilter,       &name,
        &bioData,       &sdVersion,      &signingTime, &location,        &reason,
        &xmlInfo,       &contents,       &bioCertRef,  &deviceModel,     &deviceMakerContact,
        &deviceMaker,   &deviceId,       &sigVersion,  &softwareVersion, &softwareMakerContact,
        &softwareMaker, &bioCertFileName}) {
    text->clear();
  }
  sdVersion = u"10";
  signerCertificate.clear();

  present = false;
  deviceOptions = 0;
  contentLength = 0;
  originalLength = 0;
  hash2Status = E_FAIL;
  padSignatureExtent = 0;
  for (std::u16string* text :
       {&contentLengthText, &timestamp, &serial, &keySource, &firmware, &hash1Stored,
        &hash1Computed, &hash2, &rsaSignatureHex, &rsaScheme, &securityMode, &hashAlgorithm,
        &hash1Algorithm, &padSigningCert, &signer}) {
    text->clear();
  }

  padCertificateCheck = PadCertificateCheck::kNotChecked;
  padCertificateProblem.clear();

  trusted = false;
  trustProblem.clear();
  trustTimeSource = TrustTime::kNow;
  trustTime.reset();
  trustTimeAuthority.clear();
  timestampProblem.clear();
  timestampTime.reset();
  sealed = false;
  signerSubject.clear();
  signerDisplayName.clear();
  rangeShape = RangeShape::kUnchecked;
  signedEnd = -1;
  fileSize = -1;
  shown = {};
  failure = SignatureFailure::kNone;
}

void SignatureFieldInfo::SetSignerCertificate(const std::vector<std::uint8_t>& certificate) {
  signerCertificate.clear();
  signerCertificate.insert(signerCertificate.end(), certificate.begin(), certificate.end());
}
