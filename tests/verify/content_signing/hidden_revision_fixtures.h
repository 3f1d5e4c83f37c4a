#pragma once
// Documents that hide a signed revision from whoever follows the cross-reference chain, and
// cross-reference sections built to make a reader work (tests/fixtures/make_hidden_revisions.py),
// made once per build from the honest documents: the content-signed ones of ContentSigningDir()
// and the signed signature field of SignedFieldDir().

#include <filesystem>
#include <map>
#include <string>

namespace keytest {

// make_hidden_revisions.py's output: NAME.pdf, NAME.txt, and hidden.txt naming each NAME.
const std::filesystem::path& HiddenRevisionDir();

inline std::filesystem::path HiddenRevision(const std::string& name) {
  return HiddenRevisionDir() / (name + ".pdf");
}

// The facts the generator noted for a document (NAME.txt): its source, the field it concerns,
// how it was made and the offsets and counts that matter to it.
std::map<std::string, std::string> HiddenRevisionFacts(const std::string& name);

}  // namespace keytest
