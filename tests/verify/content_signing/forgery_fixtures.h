#pragma once
// Forgeries of signed documents made by incremental updates, as one who holds no key makes them
// from the honest files alone (tests/fixtures/make_update_forgeries.py), made once per build
// after the honest documents: the content-signed ones of ContentSigningDir() and the signed
// signature fields of make_signed_field_documents.py.

#include <filesystem>
#include <map>
#include <string>

namespace keytest {

// make_signed_field_documents.py's output, the honest side of the signature-field forgeries:
// signed-field.pdf, signed-parent.pdf, NAME.txt and trust/ (the signer's root certificate).
const std::filesystem::path& SignedFieldDir();

// make_update_forgeries.py's output: NAME.pdf, NAME.txt, and forgeries.txt naming each NAME.
const std::filesystem::path& ForgeryDir();

inline std::filesystem::path Forgery(const std::string& name) {
  return ForgeryDir() / (name + ".pdf");
}

// The facts the generator noted for a forgery (NAME.txt): what the file is and the offsets that
// matter to it.
std::map<std::string, std::string> ForgeryFacts(const std::string& name);

}  // namespace keytest
