#include "verifier/core/pad_security_view.h"

#include <algorithm>

#include "platform/winapi/format_text.h"
#include "platform/winapi/hresult.h"
#include "platform/winapi/string_table.h"
#include "verify/keys/pad_signature.h"
#include "verify/shown_text.h"
#include "verify/signature_field_info.h"
#include "verify/text_convert.h"

namespace dokmora {
namespace {

constexpr std::uint32_t kHash1Valid = 2061;
constexpr std::uint32_t kHash1Invalid = 2062;
constexpr std::uint32_t kHash2Valid = 2063;
constexpr std::uint32_t kHash2Invalid = 2064;
constexpr std::uint32_t kHash2NotSigned = 2091;
constexpr std::uint32_t kHash1NotLinked = 2092;
constexpr std::uint32_t kSignedBy = 2101;
constexpr std::uint32_t kChecksumTitle = 2095;
constexpr std::uint32_t kFirstOption = 2071;
constexpr std::uint32_t kFactoryDefault = 2087;
constexpr std::uint32_t kHash1NotComputed = 2396;
constexpr std::uint32_t kPadCertificateUntrusted = 2365;
constexpr std::uint32_t kPadCertificateNotChecked = 2366;

constexpr std::size_t kGroupedChecksumMinimum = 41;
constexpr std::size_t kBlankPositions[] = {6, 9, 14, 17, 20, 27, 34, 37, 42, 45, 48};

// The hash-2 part of a verdict after its first line.
void AddHash2(PadSecurityVerdict& verdict, Hash2State hash2, PadSecurityPicture whenValid) {
  switch (hash2) {
    case Hash2State::kValid:
      verdict.picture = whenValid;
      verdict.lines.push_back(kHash2Valid);
      verdict.signerLine = true;
      break;
    case Hash2State::kNotSigned:
      verdict.picture = PadSecurityPicture::kWarning;
      verdict.lines.push_back(kHash2NotSigned);
      break;
    case Hash2State::kInvalid:
      verdict.picture = PadSecurityPicture::kInvalid;
      verdict.lines.push_back(kHash2Invalid);
      break;
  }
}

}  // namespace

Hash1State JudgeHash1(const PadSecurityInfo& info) {
  if (info.hash1Stored.empty() || info.hash1Computed.empty()) return Hash1State::kNotComputed;
  return info.hash1Stored == info.hash1Computed ? Hash1State::kValid : Hash1State::kInvalid;
}

Hash2State JudgeHash2(const PadSecurityInfo& info, bool anySuccess) {
  if (anySuccess ? !FAILED(info.hash2Status) : info.hash2Status == S_OK) return Hash2State::kValid;
  return info.hash2Status == E_INVALIDARG ? Hash2State::kNotSigned : Hash2State::kInvalid;
}

std::string PadCertificateLine(const PadSecurityInfo& info, bool unchecked) {
  switch (info.padCertificateCheck) {
    case PadCertificateCheck::kUntrusted:
      return FormatText(LoadString(kPadCertificateUntrusted),
                        {Utf16ToUtf8(ShownText(info.padCertificateProblem))});
    case PadCertificateCheck::kNotVerified:
      return LoadString(kPadCertificateNotChecked);
    case PadCertificateCheck::kNotChecked:
      return unchecked ? LoadString(kPadCertificateNotChecked) : std::string();
    case PadCertificateCheck::kTrusted:
      break;
  }
  return {};
}

PadSecurityVerdict JudgePadSecurity(const PadSecurityInfo& info) {
  const std::u16string mode = UpperAscii(info.securityMode);
  const Hash1State hash1 = JudgeHash1(info);
  const Hash2State hash2 = JudgeHash2(info, true);
  PadSecurityVerdict verdict;
  // In COMBINATION mode the pad signs both hashes; a signature that holds over hash 2 alone
  // (PKCS #1 v1.5 with the digest's identifier checks just the first digest) leaves the link to
  // the document unvouched, as in HASH2 mode.
  const bool hash1Unsigned =
      mode == u"COMBINATION" && hash2 == Hash2State::kValid &&
      !PadSignatureCovers(info, info.hash1Stored.size() / 2, info.hash2.size() / 2).hash1;
  if (mode == u"COMBINATION" && hash1 == Hash1State::kValid && hash1Unsigned) {
    verdict.lines = {kHash1NotLinked};
    AddHash2(verdict, hash2, PadSecurityPicture::kWarning);
  } else if (mode == u"COMBINATION") {
    if (hash1 == Hash1State::kInvalid) {
      verdict.picture = PadSecurityPicture::kInvalid;
      verdict.lines = {kHash1Invalid};
    } else if (hash1 == Hash1State::kValid) {
      verdict.lines = {kHash1Valid};
      AddHash2(verdict, hash2, PadSecurityPicture::kValid);
    } else {
      // Nothing vouches for the link to the document: at best a warning.
      verdict.lines = {kHash1NotComputed};
      AddHash2(verdict, hash2, PadSecurityPicture::kWarning);
    }
  } else if (mode == u"HASH2") {
    verdict.lines = {kHash1NotLinked};
    AddHash2(verdict, hash2, PadSecurityPicture::kWarning);
  } else {
    switch (hash1) {
      case Hash1State::kValid:
        verdict.picture = PadSecurityPicture::kWarning;
        verdict.lines = {kHash1Valid, kHash2NotSigned};
        break;
      case Hash1State::kInvalid:
        verdict.picture = PadSecurityPicture::kInvalid;
        verdict.lines = {kHash1Invalid, kHash2NotSigned};
        break;
      case Hash1State::kNotComputed:
        verdict.picture = PadSecurityPicture::kWarning;
        verdict.lines = {kHash1NotComputed, kHash2NotSigned};
        break;
    }
  }
  if (verdict.signerLine && info.signer.empty()) verdict.signerLine = false;
  // A valid pad signature is only as good as the certificate it was checked with.
  if (hash2 == Hash2State::kValid && (mode == u"COMBINATION" || mode == u"HASH2") &&
      info.padCertificateCheck != PadCertificateCheck::kTrusted) {
    verdict.trustLine = info.padCertificateCheck == PadCertificateCheck::kUntrusted
                            ? kPadCertificateUntrusted
                            : kPadCertificateNotChecked;
    if (verdict.picture == PadSecurityPicture::kValid)
      verdict.picture = PadSecurityPicture::kWarning;
  }
  return verdict;
}

std::u16string GroupChecksum(std::u16string_view checksum) {
  std::u16string grouped(checksum);
  if (grouped.size() < kGroupedChecksumMinimum) return grouped;
  for (const std::size_t at : kBlankPositions) grouped.insert(at, 1, u' ');
  return grouped;
}

std::string PadSecurityText(const PadSecurityInfo& info) {
  const PadSecurityVerdict verdict = JudgePadSecurity(info);
  std::string text;
  for (const std::uint32_t id : verdict.lines) text += LoadString(id) + "\n";
  if (verdict.signerLine) {
    text += FormatText(LoadString(kSignedBy), {Utf16ToUtf8(ShownText(info.signer))}) + "\n";
  }
  if (verdict.trustLine != 0) text += PadCertificateLine(info, true) + "\n";
  if (info.checksum.size() > 1) {
    text += "\n" +
            FormatText(LoadString(kChecksumTitle), {Utf16ToUtf8(ShownText(info.hashAlgorithm))}) +
            "\n" + Utf16ToUtf8(GroupChecksum(info.checksum));
  }
  return text;
}

std::vector<std::string> DeviceOptionLines(std::uint32_t deviceOptions) {
  std::vector<std::string> lines;
  for (std::uint32_t bit = 0; bit < 10; ++bit) {
    if (deviceOptions & (1u << bit)) continue;
    std::string line = LoadString(kFirstOption + bit);
    if (!line.empty() && std::find(lines.begin(), lines.end(), line) == lines.end()) {
      lines.push_back(std::move(line));
    }
  }
  if (lines.empty()) lines.push_back(LoadString(kFactoryDefault));
  return lines;
}

}  // namespace dokmora
