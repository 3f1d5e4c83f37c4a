#include "platform/components/registry.h"

#include <gtest/gtest.h>

#include "platform/components/grennix/grennix.h"
#include "platform/components/known_components.h"
#include "tests/support/test_support.h"

namespace {

using namespace components;

class IFake {
 public:
  static constexpr Guid kIid = Guid::FromString("{11111111-2222-3333-4444-555555555555}");
  virtual int Answer() = 0;

 protected:
  ~IFake() = default;
};

class Fake final : public IComponent, public IFake {
 public:
  explicit Fake(int* alive) : alive_(alive) { ++*alive_; }
  ~Fake() override { --*alive_; }
  void* QueryInterface(const Guid& iid) noexcept override {
    return iid == IFake::kIid ? static_cast<IFake*>(this) : nullptr;
  }
  int Answer() override { return 42; }

 private:
  int* alive_;
};

constexpr Guid kFakeClass = Guid::FromString("{AAAAAAAA-0000-0000-0000-000000000001}");

TEST(ComponentRegistry, CreatesTheBuiltComponentLibrary) {
  ComPtr<IGrennix> grennix;
  ASSERT_EQ(CreateInstance(kClsidGrennix, grennix), S_OK);
  EXPECT_TRUE(grennix);
  grennix.reset();
  EXPECT_FALSE(grennix);
}

TEST(ComponentRegistry, FailsCleanlyWhenTheLibraryIsMissingOrTheIdUnknown) {
  testsupport::ScratchDir empty("components-empty");
  auto saved = ComponentDirectory();
  SetComponentDirectory(empty.path());
  ComPtr<IGrennix> grennix;
  EXPECT_EQ(CreateInstance(kClsidGrennix, grennix), CO_E_DLLNOTFOUND);
  EXPECT_FALSE(grennix);
  SetComponentDirectory(saved);

  ComPtr<IFake> fake;
  EXPECT_EQ(CreateInstance(kFakeClass, fake), REGDB_E_CLASSNOTREG);
  EXPECT_FALSE(fake);
}

TEST(ComponentRegistry, RegisteredFactoryServesAndReleasesWithTheLastPointer) {
  int alive = 0;
  RegisterFactory(kFakeClass, [&] { return std::make_unique<Fake>(&alive); });
  {
    ComPtr<IFake> fake;
    ASSERT_EQ(CreateInstance(kFakeClass, fake), S_OK);
    EXPECT_EQ(fake->Answer(), 42);
    ComPtr<IFake> copy = fake;
    fake.reset();
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(copy->Answer(), 42);
  }
  EXPECT_EQ(alive, 0);

  ComPtr<IGrennix> wrongInterface;
  EXPECT_EQ(CreateInstance(kFakeClass, wrongInterface), E_NOINTERFACE);
  EXPECT_EQ(alive, 0);

  RegisterFactory(kFakeClass, [] { return std::unique_ptr<IComponent>(); });
  ComPtr<IFake> failed;
  EXPECT_EQ(CreateInstance(kFakeClass, failed), E_FAIL);
  RegisterFactory(kFakeClass, {});
  EXPECT_EQ(CreateInstance(kFakeClass, failed), REGDB_E_CLASSNOTREG);
}

}  // namespace
