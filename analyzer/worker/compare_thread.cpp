#include "analyzer/worker/compare_thread.h"

#include <system_error>
#include <utility>

CTTRThread::CTTRThread() = default;

CTTRThread::~CTTRThread() {
  Stop();
}

bool CTTRThread::IsRunning() const {
  return thread_.joinable() && finish_ && !finish_->done.load(std::memory_order_acquire);
}

void CTTRThread::Stop() {
  if (!thread_.joinable()) return;
  thread_.request_stop();
  thread_.join();
  Forget();
}

void CTTRThread::Wait() {
  if (!thread_.joinable()) return;
  thread_.join();
  Forget();
}

bool CTTRThread::Start(Procedure procedure) {
  Stop();
  auto finish = std::make_shared<Finish>();
  try {
    thread_ = std::jthread([procedure = std::move(procedure), finish](std::stop_token stop) {
      const unsigned code = procedure(stop);
      finish->exitCode.store(code, std::memory_order_relaxed);
      finish->done.store(true, std::memory_order_release);
    });
  } catch (const std::system_error&) {
    return false;
  }
  finish_ = std::move(finish);
  return true;
}

bool CTTRThread::IsStopNotRequested() const {
  return !thread_.joinable() || !thread_.get_stop_token().stop_requested();
}

unsigned CTTRThread::LastExitCode() const {
  return lastExitCode_;
}

void CTTRThread::Forget() {
  // Only called after a join: the procedure has returned and published its exit code.
  if (finish_) lastExitCode_ = finish_->exitCode.load(std::memory_order_relaxed);
  finish_.reset();
  thread_ = std::jthread();
}
