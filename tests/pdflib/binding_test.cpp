// Binding the library at run time: found beside the program, missing file, a library that
// lacks one function, and the instance's life (created on binding, released on unbinding).

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "platform/pdflib/pdf_library_binding.h"
#include "support/test_paths.h"
#include "tests/pdflib/pdflib_test_support.h"
#include "tests/support/test_support.h"

namespace {

// Holds a stub library open on its own, so that its counters outlive a binding's dlclose.
class StubHandle {
 public:
  explicit StubHandle(const char* path) : handle_(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {}
  ~StubHandle() {
    if (handle_) dlclose(handle_);
  }
  int call(const char* name) const {
    auto fn = reinterpret_cast<int (*)()>(dlsym(handle_, name));
    return fn ? fn() : -1;
  }
  void setObjectTable(const char* text) const {
    auto fn = reinterpret_cast<void (*)(const char*)>(dlsym(handle_, "DplStubSetObjectTable"));
    if (fn) fn(text);
  }
  bool loaded() const { return handle_ != nullptr; }

 private:
  void* handle_;
};

TEST(Binding, FindsTheLibraryBesideTheProgram) {
  EXPECT_EQ(pdflib::LibraryDirectory(), std::filesystem::path(testpaths::kBinDir));
  pdflib::PdfLibraryBinding lib;
  EXPECT_FALSE(lib.missing);
  EXPECT_GT(lib.instanceId, 0);
  EXPECT_NE(lib.module, nullptr);
  EXPECT_TRUE(lib.usable());
  // A second binding in the same process gets an instance of its own.
  pdflib::PdfLibraryBinding second;
  EXPECT_TRUE(second.usable());
  EXPECT_NE(second.instanceId, lib.instanceId);
}

TEST(Binding, MissingLibraryFileIsMissing) {
  testsupport::ScratchDir empty("pdflib-empty");
  pdflib::SetLibraryDirectory(empty.path());
  {
    pdflib::PdfLibraryBinding lib;
    EXPECT_TRUE(lib.missing);
    EXPECT_EQ(lib.instanceId, 0);
    EXPECT_FALSE(lib.usable());
    EXPECT_EQ(lib.FormFieldCount(), 0);
    EXPECT_EQ(lib.FormFieldTitle(1), u"");
    EXPECT_EQ(lib.LoadFromFile(pdflibtest::Fixture("fields.pdf")), 0);
  }
  pdflib::SetLibraryDirectory({});
  EXPECT_EQ(pdflib::LibraryDirectory(), std::filesystem::path(testpaths::kBinDir));
}

TEST(Binding, NotALibraryIsMissing) {
  testsupport::ScratchDir dir("pdflib-notalib");
  testsupport::WriteText(dir / pdflib::kLibraryFileName, "not an ELF file");
  pdflib::SetLibraryDirectory(dir.path());
  pdflib::PdfLibraryBinding lib;
  pdflib::SetLibraryDirectory({});
  EXPECT_TRUE(lib.missing);
  EXPECT_EQ(lib.module, nullptr);
}

TEST(Binding, CompleteLibraryGivesItsInstanceAndIsReleasedOnce) {
  StubHandle stub(DPL_STUB_FULL);
  ASSERT_TRUE(stub.loaded());
  const int before = stub.call("DplStubReleaseCount");
  {
    pdflib::PdfLibraryBinding lib{std::filesystem::path(DPL_STUB_FULL)};
    EXPECT_FALSE(lib.missing);
    EXPECT_EQ(lib.instanceId, 42);
    EXPECT_EQ(stub.call("DplStubReleaseCount"), before);
  }
  EXPECT_EQ(stub.call("DplStubReleaseCount"), before + 1);
  EXPECT_EQ(stub.call("DplStubLastReleased"), 42);
}

TEST(Binding, OneMissingFunctionMakesTheBindingMissing) {
  StubHandle stub(DPL_STUB_WITHOUT_DRAW_IMAGE);
  ASSERT_TRUE(stub.loaded());
  const int before = stub.call("DplStubReleaseCount");
  {
    pdflib::PdfLibraryBinding lib{std::filesystem::path(DPL_STUB_WITHOUT_DRAW_IMAGE)};
    EXPECT_TRUE(lib.missing);
    EXPECT_EQ(lib.DPLDrawImage, nullptr);
    // DPLCreateLibrary itself resolved, so its instance exists and is released again.
    EXPECT_EQ(lib.instanceId, 42);
    EXPECT_FALSE(lib.usable());
    EXPECT_EQ(lib.DrawImage(0, 0, 1, 1), 0);
  }
  EXPECT_EQ(stub.call("DplStubReleaseCount"), before + 1);
}

// The binding takes only a text of the form dpl.h gives: any other record leaves the table
// unread rather than half read.
TEST(Binding, AnObjectTableParsesOnlyWhenEveryRecordIsWellFormed) {
  StubHandle stub(DPL_STUB_FULL);
  ASSERT_TRUE(stub.loaded());
  pdflib::PdfLibraryBinding lib{std::filesystem::path(DPL_STUB_FULL)};
  ASSERT_TRUE(lib.usable());

  stub.setObjectTable(
      "table 1 7 2\n1 0 1 15\n4 3 1 -20\n5 0 1 9000000000\n6 0 2 5 0\n6 1 2 5 12\n");
  const pdflib::ObjectTable table = lib.GetObjectTable();
  ASSERT_TRUE(table.read);
  EXPECT_TRUE(table.reconstructed);
  EXPECT_EQ(table.rootNumber, 7);
  EXPECT_EQ(table.rootGeneration, 2);
  ASSERT_EQ(table.entries.size(), 5u);
  EXPECT_EQ(table.entries[1].generation, 3);
  EXPECT_EQ(table.entries[1].offset, -20);
  EXPECT_EQ(table.entries[2].offset, 9000000000LL);
  EXPECT_EQ(table.entries[4].type, 2);
  EXPECT_EQ(table.entries[4].stream, 5);
  EXPECT_EQ(table.entries[4].index, 12);

  stub.setObjectTable("table 0 0 0\n");
  EXPECT_TRUE(lib.GetObjectTable().read);
  EXPECT_TRUE(lib.GetObjectTable().entries.empty());

  for (const char* bad :
       {"", "table 0 1 0", "table 2 1 0\n", "table 0 1\n", "tables 0 1 0\n", "table 0 1 0 \n",
        "table 0 1 0\n\n", "table 0 1 0\n1 0 1\n", "table 0 1 0\n1 0 3 5\n",
        "table 0 1 0\n1 0 1 5 6\n", "table 0 1 0\n1 0 2 5\n", "table 0 1 0\n1 0 1 +5\n",
        "table 0 1 0\n1  0 1 5\n", "table 0 1 0\n1 0 1 99999999999999999999\n",
        "table 0 1 0\n1 0 1 5\r\n"}) {
    SCOPED_TRACE(bad);
    stub.setObjectTable(bad);
    const pdflib::ObjectTable rejected = lib.GetObjectTable();
    EXPECT_FALSE(rejected.read);
    EXPECT_TRUE(rejected.entries.empty());
    EXPECT_EQ(rejected.rootNumber, 0);
  }
  stub.setObjectTable("");
}

}  // namespace
