#pragma once
// Turns a failure of the verification layer into a user-facing text: a failed platform or
// cryptography call (with the thread's error code), a failed call of the pad library, or a
// pad-library item of the wrong size. Every report goes to the record's `ownerWindow` sink with
// the record's `showErrors` flag; no workflow sets that flag, so the texts are built and
// delivered as diagnostics without a box.
//
// Names follow the layer's convention: the reporting function's name and the failing call's
// name framed by underscores ("_CreateHashFromPDFFile_", "_CryptHashData_"), or "UNKNOWN" for a
// failure a function finds only at its end as a non-zero thread error code.

#include <cstdint>
#include <string>
#include <string_view>

struct SignatureFieldInfo;

// Text ids of the reports (the verifier's string table).
inline constexpr std::uint32_t kStringProductName = 2000;
inline constexpr std::uint32_t kStringApiFailedWithCause =
    2001;  // "%s failed with error 0x%X in %s\nCause: %s"
inline constexpr std::uint32_t kStringApiFailed = 2002;         // "%s failed with error 0x%X in %s"
inline constexpr std::uint32_t kStringPadLibraryFailed = 2056;  // "%s failed in %s.\nCause: %s"

// Reads the thread's error code, builds string 2001 (with the system's text for the code) or
// 2002 (when the system has none), delivers it, and sets the thread's error code to 0.
void ReportCryptoError(const SignatureFieldInfo& record, std::string_view functionName,
                       std::string_view apiName);

// The pad library's text of a status: fills a UTF-16 buffer of `*sizeInBytes` bytes and
// returns 0 on success. KvControlGetErrorString has this form.
using PadErrorStringFunction = std::int32_t (*)(char16_t* buffer, std::uint32_t* sizeInBytes,
                                                std::int32_t status);

// For a negative status only: asks `getErrorString` for the status's text (a zeroed buffer of
// 256 characters, 512 bytes) and, when it answers 0, reports it through ShowPadLibraryErrorText.
// A status of 0 or more, or another answer, reports nothing. Leaves the thread's error code.
void ReportPadLibraryError(const SignatureFieldInfo& record, std::string_view functionName,
                           std::string_view apiText, std::int32_t status,
                           PadErrorStringFunction getErrorString);

// Reports string 2056 with the cause loaded from string `causeId`. Leaves the error code.
void ReportPadLibraryErrorById(const SignatureFieldInfo& record, std::string_view functionName,
                               std::string_view apiText, std::uint32_t causeId);

// Reports string 2056: "<apiText> failed in <functionName>.\nCause: <cause>". Leaves the
// thread's error code.
void ShowPadLibraryErrorText(const SignatureFieldInfo& record, std::string_view functionName,
                             std::string_view apiText, std::string_view cause);

// Writes "CrytoPP Lib throwed an exception." and a line end to the standard output; the
// cryptography library's exception handlers call it after their own diagnostic line.
void LogCryptoLibraryException();

// The platform's text for an error code in the current language (what the system's message
// table gives), or an empty text when it has none.
std::string SystemErrorText(std::uint32_t code);

// A diagnostic line (the debugger output of the original platform). Written to the standard
// error stream when the environment variable DOKMORA_DEBUG_OUTPUT is set; dropped otherwise.
void OutputDebugText(std::string_view line);
