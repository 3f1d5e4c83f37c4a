#pragma once
// The three files the export writes for one signature: the sign-data blob byte for byte
// (.sdb), its points as a CSV list, and the ISO/IEC 19794-7 record that the utilities component
// makes of it. Each file is written whole or not at all, and an existing file is replaced only
// when the user says so (string 2398). A file that cannot be written is named once, with the
// reason, after the text of string 2029. Messages have the product's caption (string 2000).

#include <QString>
#include <cstdint>
#include <span>
#include <string>

class IPrompts;
namespace components {
class ISignatureUtilities;
}

namespace dokmora {

// Results of the writers.
inline constexpr int kFileWritten = 0;
inline constexpr int kNoSignData = -1;    // no bytes to write (no message)
inline constexpr int kNotConverted = -2;  // the ISO conversion refused the block (message)
inline constexpr int kNotStored = -3;     // the file could not be written (message)
inline constexpr int kFileKept = -4;      // the user kept the existing file (no message)

// String ids of the writers.
inline constexpr std::uint32_t kFailedToStoreString = 2029;
inline constexpr std::uint32_t kReplaceExportFileString = 2398;
// 2029's text, then the file and the reason: "...!\n%s\nCause: %s".
inline constexpr std::uint32_t kFileNotStoredString = 2484;
// The reason when the utilities component gives no ISO record: "... (error 0x%X)".
inline constexpr std::uint32_t kNotConvertedReasonString = 2485;

// Tells the user that the file `path` was not written and why (string 2484, exclamation icon).
void ShowFileNotStored(IPrompts& prompts, const QString& path, const std::string& reason);

// Writes `bytes` whole to `path`. When a file of that name exists, asks whether to replace it
// (string 2398, Yes/No, No the default): kFileWritten, kNotStored (the file and the system's
// reason shown) or kFileKept.
int StoreWholeFile(IPrompts& prompts, const QString& path, std::span<const std::uint8_t> bytes);

// The .sdb file: the blob's bytes as they are. kFileWritten, kNoSignData, kNotStored, kFileKept.
int WriteSignDataFile(IPrompts& prompts, const QString& path, std::span<const std::uint8_t> data);

// The CSV text of a blob: "X,Y,P,T" and CR LF, then for each point of the verifier's record
// (the blob's points unfiltered, then CRawData::SetPoints; pen-up plus pen-down count points)
// "x,y,p,t" and CR LF, p being 0 for the first point and t the point's time minus the first
// point's (as a signed 32-bit number). The points are those VerifierBlobPoints reads, as the
// graph dialog plots them: a payload stored as it stands (enciphered or not) is listed as well
// as a compressed one. Digits only, whatever the user's locale. Empty when the blob yields no
// points.
std::string SignDataCsvText(std::span<const std::uint8_t> blob);

// The CSV file of SignDataCsvText (an empty file when the blob yields no points).
// kFileWritten, kNoSignData, kNotStored, kFileKept.
int WriteSignDataCsv(IPrompts& prompts, const QString& path, std::span<const std::uint8_t> data);

// The ISO file: the utilities component takes the block (slot 30) and gives its ISO bytes
// (slot 34), which are written as WriteSignDataFile writes. kFileWritten, also when there is no
// component (nothing is written); kNoSignData; kNotConverted when the component refuses the
// block; kNotStored when it gives no bytes for it or the file cannot be written; kFileKept.
// Each failure names the file and its reason once (the component's status when it made no
// record).
int WriteSignDataIso(components::ISignatureUtilities* utilities, IPrompts& prompts,
                     const QString& path, std::span<const std::uint8_t> data);

}  // namespace dokmora
