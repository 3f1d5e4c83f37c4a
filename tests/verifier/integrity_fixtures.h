#pragma once
// The integrity check's own fixtures: documents with signature fields beside content-signing
// fields and a damaged field without a name (tests/fixtures/make_integrity_documents.py, made
// once per build with the key files of KeyDir()), and copies of the bundled signed sample cut
// short at test time.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace verifiertest {

// make_integrity_documents.py's output: signature fields beside content-signing fields
// (NAME.pdf, NAME.ondrevik_CS_1.txt), a damaged field without a name, padmakers/ and trust/.
const std::filesystem::path& IntegrityDir();

// make_declared_texts.py's output: signed PDFs whose dictionaries declare their texts in the
// ways PDF allows (NAME.pdf, NAME.txt with what they mean).
const std::filesystem::path& DeclaredTextsDir();
// make_invalid_signatures.py's output: a signature that does not hold for each cause (NAME.pdf,
// NAME.txt with its cause), in the folder the peer tests use as well.
const std::filesystem::path& InvalidSignaturesDir();
// make_real_tool_pdfs.py's output, in the folder the peer tests use as well.
const std::filesystem::path& RealToolDir();
// The "key=value" lines of a fixture's facts file.
std::map<std::string, std::string> FixtureFacts(const std::filesystem::path& file);

// Copies of the bundled signed sample cut short, written into `folder`; each cut point is read
// from the sample's own structure (its signature dictionary, the cross-reference section after
// it, the end of its first revision).
enum class Cut {
  kInsideSignature,   // inside the signature dictionary's object: its value is lost
  kAfterSignature,    // after the dictionary's object, before the cross-reference section
  kInCrossReference,  // the dictionary whole, its ranges reaching beyond the end of the file
  kFirstRevision,     // at the end of the first revision: an unsigned document, whole
};
struct CutSample {
  std::string name;
  std::filesystem::path file;
  Cut cut;
};
std::vector<CutSample> CutSamples(const std::filesystem::path& folder);

}  // namespace verifiertest
