#pragma once
// The fixtures of the verifier's tests, made once per build by generators independent of the
// code under test: documents by tests/fixtures/make_dokmora_documents.py (PDFs signed by the
// openssl command line, TIFF files written struct by struct with the build's seal key), key
// files and a certificate-store folder by make_key_files.py, pages turned every way by
// make_field_pdfs.py, documents whose fields carry encrypted biometric data by
// make_bio_documents.py, documents changed after signing by make_changed_pdfs.py, and documents
// with the PDF and TIFF signing components' signatures by make_component_documents.py, and the
// export's own cases by make_export_documents.py. They are made again when a generator or the
// secrets file changes.

#include <filesystem>
#include <string>

namespace verifiertest {

// make_dokmora_documents.py's output (the documents and trust/).
const std::filesystem::path& DocumentDir();
// make_key_files.py's output (key files and store/).
const std::filesystem::path& KeyDir();
// make_field_pdfs.py's output (rotated.pdf and others).
const std::filesystem::path& FieldDir();
// make_bio_documents.py's output: NAME.pdf, and NAME.FIELD.sdb the sign data field FIELD shows.
const std::filesystem::path& BioDocumentDir();
// make_changed_pdfs.py's output: documents changed after signing, odd ranges, and trust/.
const std::filesystem::path& ChangedDir();
// make_component_documents.py's output and its manifest.txt (source_fixtures.h reads it).
const std::filesystem::path& SourceDir();
// make_export_documents.py's output: NAME.pdf, and NAME.N.sdb the N-th decrypted field holds.
const std::filesystem::path& ExportDocumentDir();

inline std::filesystem::path Document(const std::string& name) {
  return DocumentDir() / name;
}

}  // namespace verifiertest
