#pragma once
// Saving the revision of a document that a signature covers: its first L1 bytes as a PDF file of
// their own and, when the length before signing is known, its first L2 bytes as a second file
// beside it, named like the first with "_original" before the extension ("Rev.PDF" and
// "Rev_original.PDF"; a name without the extension ".pdf" gets "_original.pdf" appended).
//
// Safety: the lengths are checked against the document's size before a byte is read, and the
// bytes are copied in pieces (nothing is allocated by a length from the document); neither file
// may be the document itself; each file is written to a temporary file in its folder, flushed to
// the disk and renamed over its target only when it is complete, so a target holds the old file
// or the whole new one, never a part. A target is taken as the system reads it, up to a NUL,
// before the second file's name is made from it, so the two never share a name; and a file that
// takes either name while the save runs is replaced only when the user agrees. A failure leaves
// the thread's error code (last_error.h): 110 a file that cannot be opened or created, 30 a
// document shorter than a length, 29 a write that fails.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace dokmora {

inline constexpr std::uint32_t kErrorWriteFault = 29;

// The default name that the save dialog proposes: the document's file name without its
// extension, "_vor_" (German) or "_before_", then the field name; every \ / : * ? " < > | and
// NUL made '_' (a NUL would end the name where the system reads it, so that the revision and its
// second file got one name), cut to at most `maxBytes` bytes of UTF-8 in whole characters.
std::u16string ProposedRevisionName(std::u16string_view documentPath, std::u16string_view fieldName,
                                    bool german, std::size_t maxBytes);

// The longest file name, in bytes, that the file system of `folder` takes; 255 when it cannot
// tell.
std::size_t FileNameMax(const std::filesystem::path& folder);

// The second file's path for `target` (see above); the folders stay as they are.
std::filesystem::path OriginalRevisionPath(const std::filesystem::path& target);

struct RevisionLengths {
  std::uint32_t revision = 0;  // L1: the bytes the signature covers
  std::uint32_t original = 0;  // L2: the bytes before signing, 0 when unknown
  // The pad security data's rule: the second file only when L2 <= L1.
  bool originalWithinRevision = true;
};

// Whether a save with these lengths writes the second file.
bool OriginalDue(const RevisionLengths& lengths);

// The bytes a proposed name may take in a folder whose names take `nameMax` bytes, so that the
// endings the save adds still fit: ".pdf" of the revision and, when the second file is due,
// "_original.pdf" of the second file.
std::size_t ProposedNameBytes(std::size_t nameMax, bool originalDue);

enum class RevisionSaveStatus {
  kSaved,             // every file that was due is written
  kNothingToSave,     // L1 is 0
  kTargetIsDocument,  // a target is the document itself: nothing written
  // The user did not want an existing file replaced: nothing written when it was the second
  // file; when the revision's name was taken while the save ran, the second file stays written.
  kDeclined,
  kFailed,  // see `error` and `failedPath`; files written before the failure stay
};

struct RevisionSaveResult {
  RevisionSaveStatus status = RevisionSaveStatus::kFailed;
  std::uint32_t error = 0;  // the thread's error code of the failure
  std::filesystem::path failedPath;
  std::filesystem::path originalPath;  // the second file, when one was due
  bool wroteOriginal = false;
};

// Asked before the second file replaces an existing one, and before the revision replaces a file
// that took its name while the save ran (the save dialog has asked for a file there before):
// true to replace it.
using ConfirmReplace = std::function<bool(const std::filesystem::path&)>;

RevisionSaveResult SaveSignedRevision(const std::filesystem::path& document,
                                      const std::filesystem::path& target,
                                      const RevisionLengths& lengths,
                                      const ConfirmReplace& confirmReplace);

}  // namespace dokmora
