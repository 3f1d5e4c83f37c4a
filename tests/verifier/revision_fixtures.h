#pragma once
// The documents of tests/fixtures/make_revision_documents.py, made once per build from the key
// files of the content-signing tests (keytest::KeyDir()): content signatures whose revision is
// saved (a pad signature that does not hold, a title of 2,000 characters, a title holding a
// NUL) and a field whose decrypted record carries no sign data.

#include <filesystem>
#include <map>
#include <string>

namespace verifiertest {

// NAME.pdf of the generator's output.
std::filesystem::path RevisionDocument(const std::string& name);

// The facts the generator noted for the one field of content-signed NAME.pdf.
std::map<std::string, std::string> RevisionFacts(const std::string& name);

}  // namespace verifiertest
