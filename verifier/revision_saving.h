#pragma once
// "Save revision..." of the two security dialogs (the pad security dialog and the content-signing
// result dialog): the save-file dialog with the proposed name, then the signed revision and,
// when due, the document as it was before signing written by SaveSignedRevision
// (verifier/core/signed_revision.h), with every failure shown to the user.

#include <QString>
#include <cstdint>
#include <filesystem>

#include "verifier/core/signed_revision.h"

class IPrompts;

namespace dokmora {

// Asks for the target (PDF filter, the document's folder, and the proposed name of the
// language's marker, cut to what that folder's file system takes) and saves there; a cancelled
// dialog writes and shows nothing.
void AskAndSaveSignedRevision(IPrompts& prompts, const QString& documentPath,
                              const QString& fieldName, const RevisionLengths& lengths);

// Saves to `target`. An existing second file, and a file that takes the target's name while the
// save runs, are replaced only when the user agrees (string 2398); the open document is never a
// target (string 2397); a failure shows strings 2001 or 2002 with the system's text inside 2399,
// and the thread's error code is reset.
void SaveSignedRevisionTo(IPrompts& prompts, const QString& documentPath, const QString& target,
                          const RevisionLengths& lengths);

}  // namespace dokmora
