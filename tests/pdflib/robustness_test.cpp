// Hostile and damaged documents: every entry point gives a failure value or a bounded answer,
// never a crash or a hang.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>

#include "platform/pdflib/pdf_library_binding.h"
#include "tests/pdflib/pdflib_test_support.h"
#include "tests/support/test_support.h"

namespace {

using namespace pdflibtest;

std::vector<std::uint8_t> bytesOf(const std::string& text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

// Asks everything about every field of the selected document.
void exercise(pdflib::PdfLibraryBinding& lib) {
  const int count = lib.FormFieldCount();
  for (int i = 1; i <= count && i <= 64; ++i) {
    lib.FormFieldType(i);
    lib.FormFieldPage(i);
    lib.FormFieldTitle(i);
    lib.FormFieldValue(i);
    lib.FormFieldCSData(i);
    for (int origin : {1, 3}) {
      lib.SetOrigin(origin);
      for (int edge = 0; edge < 4; ++edge) lib.FormFieldBound(i, edge);
    }
    lib.PageRotation();
    lib.PageWidth();
    lib.PageHeight();
  }
}

// A one-page document whose signature field has `dictionary` as its value (object 5).
std::string withSignatureDictionary(const std::string& dictionary, const std::string& extra = "") {
  std::string body =
      "%PDF-1.7\n"
      "1 0 obj\n<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] >> >>\nendobj\n"
      "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n"
      "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Annots [4 0 R] >>\n"
      "endobj\n"
      "4 0 obj\n<< /FT /Sig /T (S) /Subtype /Widget /Rect [0 0 10 10] /V 5 0 R >>\nendobj\n"
      "5 0 obj\n" +
      dictionary + "\nendobj\n" + extra;
  // No cross-reference table: qpdf rebuilds one by scanning, which also exercises that path.
  return body + "trailer\n<< /Root 1 0 R >>\n%%EOF\n";
}

TEST(Robustness, TruncatedAndFlippedFilesNeverCrash) {
  const auto original = testsupport::ReadFile(Fixture("fields.pdf"));
  pdflib::PdfLibraryBinding lib;
  ASSERT_TRUE(lib.usable());
  for (std::size_t length = 0; length < original.size(); length += 61) {
    std::vector<std::uint8_t> part(original.begin(), original.begin() + length);
    if (lib.LoadFromBytes(part) == 1) {
      exercise(lib);
      lib.RemoveDocument(lib.SelectedDocument());
    }
  }
  std::mt19937 random(12345);
  for (int round = 0; round < 300; ++round) {
    auto damaged = original;
    for (int k = 0; k < 8; ++k) damaged[random() % damaged.size()] = random() & 0xFF;
    if (lib.LoadFromBytes(damaged) == 1) {
      exercise(lib);
      lib.RemoveDocument(lib.SelectedDocument());
    }
  }
  EXPECT_EQ(lib.SelectedDocument(), 0);
}

TEST(Robustness, DeepNestingIsCutOff) {
  std::string deep = "<< /Type /Sig /Contents <AA> /Deep ";
  for (int i = 0; i < 5000; ++i) deep += "[";
  for (int i = 0; i < 5000; ++i) deep += "]";
  deep += " >>";
  pdflib::PdfLibraryBinding lib;
  if (lib.LoadFromBytes(bytesOf(withSignatureDictionary(deep))) == 1) {
    EXPECT_EQ(lib.FormFieldCount(), 1);
    // Too deep for the raw reader; the answer comes from qpdf's model or is empty, but ends.
    exercise(lib);
  }
}

// Nested deeper than the raw reader goes but within what qpdf reads: the text then comes from
// qpdf's object model, in the same form, with /Contents as hexadecimal.
TEST(Robustness, TooDeepForTheRawReaderFallsBackToTheObjectModel) {
  std::string dict = "<< /Type /Sig /Contents <aa01> /Filter /Adobe#20PPKLite /Deep ";
  for (int i = 0; i < 100; ++i) dict += "[";
  for (int i = 0; i < 100; ++i) dict += "]";
  dict += " /Name (Jo) >>";
  pdflib::PdfLibraryBinding lib;
  ASSERT_EQ(lib.LoadFromBytes(bytesOf(withSignatureDictionary(dict))), 1);
  const std::string text = Narrow(lib.FormFieldValue(1));
  EXPECT_EQ(text.rfind("<</Contents <AA01> /Deep [[", 0), 0u) << text;
  EXPECT_NE(text.find("]]] /Filter /Adobe#20PPKLite\n/Name (Jo) /Type /Sig\n>>"), std::string::npos)
      << text;
}

TEST(Robustness, LoopsInTheFieldAndPageTreesEnd) {
  const std::string loops =
      "%PDF-1.7\n"
      "1 0 obj\n<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 4 0 R] >> >>\n"
      "endobj\n"
      "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 /Parent 6 0 R >>\nendobj\n"
      "6 0 obj\n<< /Type /Pages /Parent 2 0 R /Rotate 90 >>\nendobj\n"
      "3 0 obj\n<< /Type /Page /Parent 2 0 R /Annots [5 0 R] >>\nendobj\n"
      "4 0 obj\n<< /T (Loop) /Kids [4 0 R 5 0 R 7 0 R] >>\nendobj\n"
      "7 0 obj\n<< /T (Child) /Kids [4 0 R] /Parent 4 0 R >>\nendobj\n"
      "5 0 obj\n<< /Subtype /Widget /Parent 4 0 R /Rect [1 2 3 4] /FT /Sig /V 5 0 R >>\n"
      "endobj\n"
      "trailer\n<< /Root 1 0 R >>\n%%EOF\n";
  pdflib::PdfLibraryBinding lib;
  ASSERT_EQ(lib.LoadFromBytes(bytesOf(loops)), 1);
  const int count = lib.FormFieldCount();
  EXPECT_GE(count, 1);
  EXPECT_LE(count, 3);
  exercise(lib);
}

// A large signature renders whole. How fast is no matter for a test (a loaded machine would make
// any time limit flaky); the field checker's time on hostile documents is hostile_bench's.
TEST(Robustness, LargeContentsRenderWhole) {
  const std::string hex(4 << 20, 'A');  // 2 MiB of signature
  const std::string dict =
      "<< /Type /Sig /Filter /Adobe.PPKLite /Contents <" + hex + "> /ByteRange [0 10 20 30] >>";
  pdflib::PdfLibraryBinding lib;
  ASSERT_EQ(lib.LoadFromBytes(bytesOf(withSignatureDictionary(dict))), 1);
  const std::u16string value = lib.FormFieldValue(1);
  EXPECT_EQ(Narrow(value), "<</Type /Sig\n/Filter /Adobe.PPKLite\n/Contents <" + hex +
                               "> /ByteRange [0 10 20 30] >>");
}

TEST(Robustness, InvalidInstancesAndArgumentsGiveFailureValues) {
  pdflib::PdfLibraryBinding lib;
  ASSERT_TRUE(lib.usable());
  for (int id : {0, -1, 999999}) {
    EXPECT_EQ(lib.DPLFormFieldCount(id), 0);
    EXPECT_EQ(lib.DPLSelectedDocument(id), 0);
    EXPECT_EQ(lib.DPLLoadFromFile(id, u"/nonexistent", u""), 0);
    const char16_t* text = lib.DPLGetFormFieldTitle(id, 1);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text[0], u'\0');
    EXPECT_EQ(lib.DPLStringResultLength(id), 0);
    const char* bytes = lib.DPLSaveToString(id);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(lib.DPLAnsiStringResultLength(id), 0);
    EXPECT_EQ(lib.DPLCreateBuffer(id, 10), nullptr);
    EXPECT_EQ(lib.DPLGetFormFieldBound(id, 1, 0), 0.0);
    EXPECT_EQ(lib.DPLFormFieldsIncomplete(id), 0);
    EXPECT_EQ(lib.DPLGetFormFieldObject(id, 1, 0), 0);
    EXPECT_EQ(lib.DPLReleaseLibrary(id), 0);
  }
  EXPECT_EQ(lib.DPLLoadFromFile(lib.instanceId, nullptr, nullptr), 0);
  EXPECT_EQ(lib.DPLLoadFromString(lib.instanceId, nullptr, nullptr), 0);
  EXPECT_EQ(lib.DPLAddImageFromString(lib.instanceId, nullptr, 0), 0);
}

TEST(Robustness, ANamedPipeIsRefusedWithoutWaiting) {
  testsupport::ScratchDir dir("pdflib-fifo");
  const auto fifo = dir / "pipe.pdf";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  pdflib::PdfLibraryBinding lib;
  // Opening a FIFO for reading blocks until a writer comes; the library must not open one. A
  // watchdog comes as a writer only if the load has not returned long after it should have, so
  // a library that waits is caught without the test hanging, and a loaded machine never fails a
  // library that does not wait.
  std::mutex mutex;
  std::condition_variable done;
  bool returned = false, unblocked = false;
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> lock(mutex);
    if (done.wait_for(lock, std::chrono::seconds(60), [&] { return returned; })) return;
    unblocked = true;
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  });
  EXPECT_EQ(lib.LoadFromFile(fifo), 0);
  {
    std::lock_guard<std::mutex> lock(mutex);
    returned = true;
  }
  done.notify_one();
  watchdog.join();
  EXPECT_FALSE(unblocked) << "the load waited for a writer";
}

TEST(Robustness, InstancesWorkSideBySideOnTwoThreads) {
  std::atomic<int> failures{0};
  auto work = [&failures] {
    pdflib::PdfLibraryBinding lib;
    for (int round = 0; round < 10; ++round) {
      if (lib.LoadFromFile(Fixture("fields.pdf")) != 1 || lib.FormFieldCount() != 14 ||
          Narrow(lib.FormFieldValue(1)).rfind("<</Type /Sig\n", 0) != 0) {
        ++failures;
      }
      lib.RemoveDocument(lib.SelectedDocument());
    }
  };
  FixtureDir();
  std::thread a(work), b(work);
  a.join();
  b.join();
  EXPECT_EQ(failures.load(), 0);
}

}  // namespace
