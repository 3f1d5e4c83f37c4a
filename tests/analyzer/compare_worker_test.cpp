// The comparison worker with a slow fake comparison component: the result crosses threads
// through the atomic, a second comparison stops the first, Stop really stops, a holder that goes
// away stops and waits, and failures come back as failures. Also built alone under
// ThreadSanitizer (tests/analyzer/tsan).

#include "analyzer/worker/compare_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "analyzer/worker/compare_thread.h"
#include "platform/components/comparison/comparison.h"
#include "platform/components/known_components.h"
#include "platform/components/registry.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// What the fakes of one test share with the test.
struct FakeControl {
  std::atomic<int> alive{0};
  std::atomic<int> created{0};
  std::atomic<int> started{0};
  std::atomic<int> aborted{0};
  std::atomic<bool> createdOnTestThread{false};
  std::thread::id testThread = std::this_thread::get_id();
  // The n-th comparison (from 1) takes `slowFor` when n is in `slowOnes` (a bit mask), else
  // returns at once; it answers 10 * n percent, or `answer` when that is set.
  unsigned slowOnes = 0;
  std::chrono::milliseconds slowFor = 20s;
  HRESULT compareResult = S_OK;
  int answer = -1;
};

class SlowComparison final : public components::IComponent, public components::IComparison {
 public:
  explicit SlowComparison(FakeControl& control) : control_(control), number_(++control.created) {
    ++control_.alive;
    if (std::this_thread::get_id() == control_.testThread) control_.createdOnTestThread = true;
  }
  ~SlowComparison() override { --control_.alive; }

  void* QueryInterface(const Guid& iid) noexcept override {
    return iid == IComparison::kIid ? static_cast<IComparison*>(this) : nullptr;
  }
  HRESULT CompareSignData(std::span<const std::uint8_t> blob,
                          std::int32_t* percent) noexcept override {
    ++control_.started;
    if (blob.size() != 3 || !referenceSet_ || option_ != 0) return E_UNEXPECTED;
    if (control_.slowOnes & (1u << number_)) {
      const auto end = Clock::now() + control_.slowFor;
      while (Clock::now() < end) {
        if (stop_.stop_requested()) {
          ++control_.aborted;
          return E_ABORT;
        }
        std::this_thread::sleep_for(1ms);
      }
    }
    if (FAILED(control_.compareResult)) return control_.compareResult;
    *percent = control_.answer >= 0 ? control_.answer : 10 * number_;
    return S_OK;
  }
  HRESULT SetReferenceSignData(std::span<const std::uint8_t> blob) noexcept override {
    referenceSet_ = blob.size() == 2;
    return S_OK;
  }
  HRESULT SetOption(std::int32_t option) noexcept override {
    option_ = option;
    return S_OK;
  }
  void SetStopToken(std::stop_token token) noexcept override { stop_ = token; }

 private:
  FakeControl& control_;
  int number_;
  bool referenceSet_ = false;
  int option_ = -1;
  std::stop_token stop_;
};

class CompareWorker : public ::testing::Test {
 protected:
  void SetUp() override {
    components::RegisterFactory(components::kClsidComparison,
                                [this] { return std::make_unique<SlowComparison>(control_); });
  }
  void TearDown() override { components::RegisterFactory(components::kClsidComparison, {}); }

  // Waits until `done` holds, at most 10 s.
  template <class Pred>
  static bool WaitFor(Pred done) {
    const auto end = Clock::now() + 10s;
    while (!done()) {
      if (Clock::now() > end) return false;
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }

  FakeControl control_;
  const SignDataSlot side1_ = std::make_shared<const std::vector<std::uint8_t>>(2, 1);
  const SignDataSlot side2_ = std::make_shared<const std::vector<std::uint8_t>>(3, 2);
  std::atomic<int> result_{0};
};

TEST_F(CompareWorker, StoresThePercentageForThePollingThread) {
  control_.answer = 7;
  CTTRThread thread;
  ASSERT_TRUE(StartComparison(thread, result_, side1_, side2_));
  ASSERT_TRUE(WaitFor([&] { return result_.load() != compare_result::kPending; }));
  EXPECT_EQ(result_.load(), 7);
  ASSERT_TRUE(WaitFor([&] { return !thread.IsRunning(); }));
  thread.Stop();
  EXPECT_EQ(thread.LastExitCode(), kCompareExitDone);
  EXPECT_EQ(control_.alive.load(), 0);  // released by the worker
  EXPECT_FALSE(control_.createdOnTestThread.load());
}

TEST_F(CompareWorker, ASecondComparisonStopsTheFirstAndOnlyItsResultArrives) {
  control_.slowOnes = 1u << 1;
  CTTRThread thread;
  ASSERT_TRUE(StartComparison(thread, result_, side1_, side2_));
  ASSERT_TRUE(WaitFor([&] { return control_.started.load() == 1; }));
  EXPECT_TRUE(thread.IsRunning());
  EXPECT_EQ(result_.load(), compare_result::kPending);

  const auto before = Clock::now();
  ASSERT_TRUE(StartComparison(thread, result_, side1_, side2_));
  EXPECT_LT(Clock::now() - before, 5s);  // the first was stopped, not waited out
  EXPECT_EQ(control_.aborted.load(), 1);
  ASSERT_TRUE(WaitFor([&] { return result_.load() != compare_result::kPending; }));
  EXPECT_EQ(result_.load(), 20);  // the second comparison's answer
  thread.Stop();
  EXPECT_EQ(control_.alive.load(), 0);
}

TEST_F(CompareWorker, StopEndsARunningComparisonAsStopped) {
  control_.slowOnes = 1u << 1;
  CTTRThread thread;
  ASSERT_TRUE(StartComparison(thread, result_, side1_, side2_));
  ASSERT_TRUE(WaitFor([&] { return control_.started.load() == 1; }));
  EXPECT_TRUE(thread.IsStopNotRequested());
  const auto before = Clock::now();
  thread.Stop();
  EXPECT_LT(Clock::now() - before, 5s);
  EXPECT_FALSE(thread.IsRunning());
  EXPECT_EQ(result_.load(), compare_result::kStopped);
  EXPECT_EQ(thread.LastExitCode(), kCompareExitStopped);
  EXPECT_EQ(control_.alive.load(), 0);
  thread.Stop();  // nothing held: nothing happens
}

TEST_F(CompareWorker, AHolderThatGoesAwayStopsAndWaitsFirst) {
  control_.slowOnes = 1u << 1;
  const auto before = Clock::now();
  {
    CTTRThread thread;
    ASSERT_TRUE(StartComparison(thread, result_, side1_, side2_));
    ASSERT_TRUE(WaitFor([&] { return control_.started.load() == 1; }));
  }
  EXPECT_LT(Clock::now() - before, 5s);
  EXPECT_EQ(control_.alive.load(), 0);  // the worker has finished with the component
  EXPECT_EQ(result_.load(), compare_result::kStopped);
}

TEST_F(CompareWorker, WaitLetsTheComparisonFinish) {
  control_.slowOnes = 1u << 1;
  control_.slowFor = 50ms;
  CTTRThread thread;
  ASSERT_TRUE(StartComparison(thread, result_, side1_, side2_));
  thread.Wait();
  EXPECT_EQ(result_.load(), 10);
  EXPECT_EQ(control_.aborted.load(), 0);
}

TEST_F(CompareWorker, FailuresArriveAsFailuresNotAsZeroPercent) {
  CTTRThread thread;
  control_.compareResult = E_FAIL;
  ASSERT_TRUE(StartComparison(thread, result_, side1_, side2_));
  thread.Wait();
  EXPECT_EQ(result_.load(), compare_result::kFailed);
  EXPECT_EQ(thread.LastExitCode(), kCompareExitFailed);

  control_.compareResult = S_OK;
  ASSERT_TRUE(StartComparison(thread, result_, side1_, nullptr));
  thread.Wait();
  EXPECT_EQ(result_.load(), compare_result::kFailed);

  control_.answer = 101;  // a component answering nonsense
  ASSERT_TRUE(StartComparison(thread, result_, side1_, side2_));
  thread.Wait();
  EXPECT_EQ(result_.load(), compare_result::kFailed);

  // No component at all.
  components::RegisterFactory(components::kClsidComparison,
                              [] { return std::unique_ptr<components::IComponent>(); });
  ASSERT_TRUE(StartComparison(thread, result_, side1_, side2_));
  thread.Wait();
  EXPECT_EQ(result_.load(), compare_result::kFailed);
  EXPECT_EQ(control_.alive.load(), 0);
}

}  // namespace
