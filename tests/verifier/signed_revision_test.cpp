// Saving a signed revision: the proposed name, the second file's name, and the files written,
// compared byte for byte with the prefixes the fixture generator recorded; and the safety
// rules (no partial file, the document never a target, lengths checked, nothing replaced
// unasked).

#include "verifier/core/signed_revision.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/winapi/last_error.h"
#include "tests/support/test_support.h"
#include "tests/verifier/source_fixtures.h"
#include "verify/text_convert.h"

namespace {

using namespace verifiertest;
using dokmora::RevisionSaveStatus;
namespace fs = std::filesystem;

TEST(SignedRevision, ProposedNames) {
  constexpr std::size_t kRoom = 255;
  EXPECT_EQ(
      dokmora::ProposedRevisionName(u"C:\\docs\\contract.pdf", u"ondrevik_CS_1", false, kRoom),
      u"contract_before_ondrevik_CS_1");
  EXPECT_EQ(dokmora::ProposedRevisionName(u"C:\\docs\\contract.pdf", u"ondrevik_CS_1", true, kRoom),
            u"contract_vor_ondrevik_CS_1");
  EXPECT_EQ(dokmora::ProposedRevisionName(u"/home/u/a.b.pdf", u"x:y?z*<>|\"/\\", false, kRoom),
            u"a.b_before_x_y_z_______");
  EXPECT_EQ(dokmora::ProposedRevisionName(u"", u"f", false, kRoom), u"_before_f");
  // A NUL would end the name where the system reads it.
  EXPECT_EQ(dokmora::ProposedRevisionName(u"doc.pdf", std::u16string(u"A\0B", 3), false, kRoom),
            u"doc_before_A_B");

  // A long title is cut to the bytes the name may take, between whole UTF-8 characters: one,
  // two, three and four bytes (a surrogate pair) long.
  for (const std::u16string unit : {u"n", u"\u00e4", u"\u20ac", u"\U0001D11E"}) {
    std::u16string title;
    while (title.size() < 2000) title += unit;
    const std::u16string full = dokmora::ProposedRevisionName(u"doc", title, false, 1u << 20);
    const std::string fullBytes = Utf16ToUtf8(full);
    for (const std::size_t room : {kRoom, kRoom - 13, std::size_t{20}}) {
      const std::string cut =
          Utf16ToUtf8(dokmora::ProposedRevisionName(u"doc", title, false, room));
      EXPECT_LE(cut.size(), room);
      EXPECT_GT(cut.size() + Utf16ToUtf8(unit).size(), room) << "no more cut than needed";
      EXPECT_EQ(fullBytes.compare(0, cut.size(), cut), 0) << "a prefix of the whole name";
      EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(cut)), cut) << "whole characters";
    }
  }

  struct Case {
    const char* target;
    const char* second;
  };
  for (const Case c :
       {Case{"/out/Rev.PDF", "/out/Rev_original.PDF"},
        Case{"/out/rev.pdf", "/out/rev_original.pdf"},
        Case{"/a.pdf/b.pdf", "/a.pdf/b_original.pdf"}, Case{"/out/rev", "/out/rev_original.pdf"},
        Case{"/out/rev.dat", "/out/rev.dat_original.pdf"}, Case{"Rev.Pdf", "Rev_original.Pdf"}}) {
    EXPECT_EQ(dokmora::OriginalRevisionPath(c.target), fs::path(c.second));
  }
}

TEST(SignedRevision, WritesThePrefixesByteForByte) {
  testsupport::ScratchDir dir("signed-revision");
  const fs::path document = dir / "revision.pdf";
  fs::copy_file(SourceFile("revision.pdf"), document);
  const auto signedLength = static_cast<std::uint32_t>(ManifestNumber("revision.signed"));
  const auto originalLength = static_cast<std::uint32_t>(ManifestNumber("revision.original"));
  ASSERT_EQ(fs::file_size(document),
            static_cast<std::uintmax_t>(ManifestNumber("revision.length")));

  const fs::path target = dir / "Rev.PDF";
  const auto result =
      dokmora::SaveSignedRevision(document, target, {signedLength, originalLength, true}, {});
  ASSERT_EQ(result.status, RevisionSaveStatus::kSaved);
  EXPECT_TRUE(result.wroteOriginal);
  EXPECT_EQ(result.originalPath, dir / "Rev_original.PDF");
  const auto cmp = [](const fs::path& a, const fs::path& b) {
    return testsupport::RunCommand("cmp -s " + testsupport::ShellQuote(a.string()) + " " +
                                   testsupport::ShellQuote(b.string()));
  };
  EXPECT_EQ(cmp(target, SourceFile("revision-signed.pdf")), 0);
  EXPECT_EQ(cmp(result.originalPath, SourceFile("revision-original.pdf")), 0);
  // No temporary file stays behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 3);

  // The second file only when it is not longer than the revision (the pad security rule).
  const fs::path only = dir / "only.pdf";
  const auto single =
      dokmora::SaveSignedRevision(document, only, {originalLength, signedLength, true}, {});
  EXPECT_EQ(single.status, RevisionSaveStatus::kSaved);
  EXPECT_FALSE(single.wroteOriginal);
  EXPECT_FALSE(fs::exists(dir / "only_original.pdf"));
  EXPECT_EQ(cmp(only, SourceFile("revision-original.pdf")), 0);
  EXPECT_EQ(dokmora::SaveSignedRevision(document, only, {0, 0, true}, {}).status,
            RevisionSaveStatus::kNothingToSave);
}

TEST(SignedRevision, BothFilesKeepNamesOfTheirOwn) {
  testsupport::ScratchDir dir("signed-revision-names");
  const fs::path document = dir / "doc.pdf";
  fs::copy_file(SourceFile("revision.pdf"), document);
  const auto size = static_cast<std::uint32_t>(fs::file_size(document));
  const std::vector<std::uint8_t> whole = testsupport::ReadFile(document);
  const std::vector<std::uint8_t> first100(whole.begin(), whole.begin() + 100);

  // A target holding a NUL is what the system reads of it: the name up to the NUL, and the
  // second file named from that.
  int asked = 0;
  auto r = dokmora::SaveSignedRevision(
      document, fs::path((dir / "rev").string() + std::string("\0x.pdf", 6)), {size, 100, true},
      [&asked](const fs::path&) { return ++asked, false; });
  EXPECT_EQ(r.status, RevisionSaveStatus::kSaved);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(testsupport::ReadFile(dir / "rev"), whole);
  EXPECT_EQ(testsupport::ReadFile(dir / "rev_original.pdf"), first100);

  // A file that takes the revision's name while the save runs (here while the user is asked
  // about the second file) is replaced only when the user agrees.
  const std::string theirs = "theirs";
  for (const bool agree : {false, true}) {
    SCOPED_TRACE(agree);
    const fs::path target = dir / (agree ? "yes.pdf" : "no.pdf");
    const fs::path second = dokmora::OriginalRevisionPath(target);
    testsupport::WriteText(second, "old second");
    std::vector<fs::path> questions;
    r = dokmora::SaveSignedRevision(document, target, {size, 100, true}, [&](const fs::path& file) {
      questions.push_back(file);
      if (file == second) testsupport::WriteText(target, theirs);
      return file == second || agree;
    });
    EXPECT_EQ(questions, (std::vector<fs::path>{second, target}));
    EXPECT_EQ(r.status, agree ? RevisionSaveStatus::kSaved : RevisionSaveStatus::kDeclined);
    EXPECT_EQ(testsupport::ReadFile(target),
              agree ? whole : std::vector<std::uint8_t>(theirs.begin(), theirs.end()));
    EXPECT_EQ(testsupport::ReadFile(second), first100);
  }
}

TEST(SignedRevision, SafetyRules) {
  testsupport::ScratchDir dir("signed-revision-safety");
  const fs::path document = dir / "doc.pdf";
  fs::copy_file(SourceFile("revision.pdf"), document);
  const auto size = static_cast<std::uint32_t>(fs::file_size(document));
  const auto before = testsupport::ReadFile(document);

  // The document itself, through another spelling of its path, or as the second file.
  EXPECT_EQ(dokmora::SaveSignedRevision(document, document, {size, 0, true}, {}).status,
            RevisionSaveStatus::kTargetIsDocument);
  EXPECT_EQ(
      dokmora::SaveSignedRevision(document, dir / "." / "doc.pdf", {size, 0, true}, {}).status,
      RevisionSaveStatus::kTargetIsDocument);
  const fs::path original = dir / "doc_original.pdf";
  fs::copy_file(document, original);
  EXPECT_EQ(dokmora::SaveSignedRevision(original, document, {size, 10, true}, {}).status,
            RevisionSaveStatus::kTargetIsDocument);
  EXPECT_EQ(testsupport::ReadFile(original), before);
  fs::remove(original);
  EXPECT_EQ(testsupport::ReadFile(document), before);

  // A length beyond the document: nothing is read or written, error 30.
  const fs::path target = dir / "out.pdf";
  auto r = dokmora::SaveSignedRevision(document, target, {size + 1, 0, true}, {});
  EXPECT_EQ(r.status, RevisionSaveStatus::kFailed);
  EXPECT_EQ(r.error, ERROR_READ_FAULT);
  EXPECT_EQ(GetLastError(), ERROR_READ_FAULT);
  EXPECT_FALSE(fs::exists(target));
  r = dokmora::SaveSignedRevision(document, target, {0xFFFFFFFFu, 5, false}, {});
  EXPECT_EQ(r.error, ERROR_READ_FAULT);
  r = dokmora::SaveSignedRevision(dir / "missing.pdf", target, {10, 0, true}, {});
  EXPECT_EQ(r.error, ERROR_OPEN_FAILED);
  r = dokmora::SaveSignedRevision(dir.path(), target, {10, 0, true}, {});
  EXPECT_EQ(r.error, ERROR_OPEN_FAILED) << "a folder is no document";

  // An existing second file is replaced only when the user agrees; declining writes nothing.
  testsupport::WriteText(dir / "out_original.pdf", "keep me");
  int asked = 0;
  r = dokmora::SaveSignedRevision(document, target, {size, 100, true}, [&](const fs::path& p) {
    ++asked;
    EXPECT_EQ(p, dir / "out_original.pdf");
    return false;
  });
  EXPECT_EQ(r.status, RevisionSaveStatus::kDeclined);
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(fs::exists(target));
  r = dokmora::SaveSignedRevision(document, target, {size, 100, true},
                                  [](const fs::path&) { return true; });
  EXPECT_EQ(r.status, RevisionSaveStatus::kSaved);
  EXPECT_EQ(fs::file_size(dir / "out_original.pdf"), 100u);

  // A folder that cannot take the file: the target is left as it was, no temporary remains.
  const fs::path locked = dir / "locked";
  fs::create_directory(locked);
  testsupport::WriteText(locked / "old.pdf", "old");
  ::chmod(locked.c_str(), 0500);
  if (::access(locked.c_str(), W_OK) != 0) {  // not when the tests run as root
    r = dokmora::SaveSignedRevision(document, locked / "old.pdf", {size, 0, true}, {});
    EXPECT_EQ(r.status, RevisionSaveStatus::kFailed);
    EXPECT_EQ(r.error, ERROR_OPEN_FAILED);
    EXPECT_EQ(r.failedPath, locked / "old.pdf");
  }
  ::chmod(locked.c_str(), 0700);
  EXPECT_EQ(testsupport::ReadFile(locked / "old.pdf").size(), 3u);
  r = dokmora::SaveSignedRevision(document, dir / "no-such-folder" / "x.pdf", {size, 0, true}, {});
  EXPECT_EQ(r.error, ERROR_OPEN_FAILED);

  // A file that exists keeps its permissions.
  testsupport::WriteText(dir / "mode.pdf", "x");
  ::chmod((dir / "mode.pdf").c_str(), 0640);
  ASSERT_EQ(dokmora::SaveSignedRevision(document, dir / "mode.pdf", {size, 0, true}, {}).status,
            RevisionSaveStatus::kSaved);
  struct stat info {};
  ::stat((dir / "mode.pdf").c_str(), &info);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(testsupport::ReadFile(dir / "mode.pdf"), before);
}

}  // namespace
