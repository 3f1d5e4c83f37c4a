#pragma once
// The readers of the signature sources besides the PDF signature fields, as the "Show the
// signature data" command calls them: the SIGNATURE_INFO text of a component signature, the
// opening of an encrypted component or TIFF signature with the chosen key, and the
// content-signing fields. The main window's members for counting and fetching the component's
// and the TIFF signatures are declared in dokmora_dlg.h; their Qt-free work is in
// verifier/core/.

#include <QString>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/winapi/hresult.h"
#include "signdata/rect32.h"
#include "verifier/signature_viewing.h"

class IPrompts;

namespace dokmora {

class CDokmoraDlg;

// The texts of a SIGNATURE_INFO document: SIGN_TIME, VERSION, PADMODEL (into the pad type),
// USERID, MACHINE and PADID; a missing element leaves its text as it was. `prompts` would tell
// of a missing XML parser, which the program carries with it.
HRESULT ParseSignatureInfo(IPrompts& prompts, std::u16string_view xml, SignatureTexts& texts);

// One component or TIFF signature made ready for the viewer: its sign-data blob, or why there
// is none.
struct OpenedSignature {
  std::vector<std::uint8_t> signData;
  std::uint32_t deviceType = 0;  // from the block's header
  bool encrypted = false;
  QString problem;  // empty when signData holds the signature
};

// Opens an encrypted component block as the component hands it out (header included) with the
// key the user chose: 1 when the bytes after its header were read (whether or not they
// decrypted: `out` says), else the block reader's code (0 or negative).
int OpenEncryptedComponentBlock(CDokmoraDlg& mainWindow, const QString& keyFile,
                                const std::vector<std::uint8_t>& block, OpenedSignature& out);

// Where the component places a signature in the document view.
struct ComponentPlace {
  bool known = false;  // false when the component could not give the signature with its place
  std::int32_t page = -1;
  Rect32 rect;
};

// A component signature fetched once, told encrypted by its header words, and opened with the
// chosen key when it is.
struct ComponentSignature {
  bool encrypted = false;
  // A plain one: the block as the component gave it, empty when it could not be fetched.
  std::vector<std::uint8_t> block;
  // An encrypted one: OpenEncryptedComponentBlock's result and what it opened.
  int openResult = 0;
  OpenedSignature opened;
};

// Component signature `index` (from 0) of the loaded document, as "Show" and "Export the
// signature data" walk them. With `place` it is fetched together with its place.
ComponentSignature FetchComponentSignature(CDokmoraDlg& mainWindow, const QString& keyFile,
                                           int index, ComponentPlace* place);

// The i-th TIFF signature (i from 1): its texts into `texts`, and its block, decoded when it is
// hexadecimal text and decrypted when it is encrypted, into `out`: 1 when it was found, else
// the failing step's result. An encrypted one's pad type is named by its device type.
int DecryptTiffSignature(CDokmoraDlg& mainWindow, const QString& keyFile, int i,
                         SignatureTexts& texts, const std::vector<std::uint8_t>& tiff,
                         OpenedSignature& out);

// The sign data of a plain block as the viewer takes them: the block when it is a sign-data
// blob, else nothing and the problem.
void OpenPlainBlock(std::vector<std::uint8_t> block, OpenedSignature& out);

}  // namespace dokmora
