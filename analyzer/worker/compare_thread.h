#pragma once
// CTTRThread: holds the analyser's one comparison worker thread, so that the main dialog can
// stop it and wait for it. The thread runs a procedure that receives a stop token; Stop
// requests the stop and then waits until the procedure has returned. Every holder that goes
// away stops and waits first, so no worker ever outlives what it reads and writes.
//
// All member functions belong to the thread that owns the holder (the user-interface thread);
// the worker itself never touches its holder.

#include <atomic>
#include <functional>
#include <memory>
#include <stop_token>
#include <thread>

class CTTRThread {
 public:
  using Procedure = std::function<unsigned(std::stop_token)>;

  CTTRThread();
  // Stops and waits for a running worker.
  virtual ~CTTRThread();
  CTTRThread(const CTTRThread&) = delete;
  CTTRThread& operator=(const CTTRThread&) = delete;

  // True while a thread is held and its procedure has not returned.
  bool IsRunning() const;

  // Requests a stop of the held thread and waits until it has ended, then forgets it. Nothing
  // when no thread is held.
  virtual void Stop();

  // Stops a held thread as Stop does, then starts `procedure` on a new thread and holds it.
  // False (and nothing held) when the thread cannot be started.
  bool Start(Procedure procedure);

  // Waits for the held thread to end without requesting a stop, then forgets it.
  void Wait();

  // True while no stop was requested of the held thread (also true when none is held).
  bool IsStopNotRequested() const;

  // The exit code of the last procedure that returned (0 before any).
  unsigned LastExitCode() const;

 private:
  void Forget();

  std::jthread thread_;
  // Shared with the running procedure, which sets it as its last act.
  struct Finish {
    std::atomic<bool> done{false};
    std::atomic<unsigned> exitCode{0};
  };
  std::shared_ptr<Finish> finish_;
  unsigned lastExitCode_ = 0;
};
