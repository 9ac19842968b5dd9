// Digests the candidate files of a full scan on worker threads, a worker per
// logical processor (bounded), while the walk goes on. The walk hands each
// candidate in as a job and takes the jobs back in its own order, so what it
// reports never depends on the order in which digests finish. With one
// worker there is no thread: a job is digested at once on the caller's thread.
//
// Stop (the flag given) is honoured between reads: a job not yet started is
// not started, a digest under way ends at its next block, and either ends in
// the state Stopped, with no digest.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_system.h"
#include "scan/file_digest.h"

namespace scan {

struct DigestJob {
  enum class State { Queued, Done, Stopped };
  std::string path;
  std::string digest;  // when Done: upper case, empty when the file could not be read
  State state = State::Queued;  // read through DigestWorkers::state and wait
};

class DigestWorkers {
 public:
  // `workers` 0 means one per logical processor; at most kMaxWorkers.
  DigestWorkers(platform::FileSystem& files, int workers, const std::atomic<int>& stop);
  // Takes no more jobs, lets the running digests end at their next block (when
  // stopped) or their end, and joins the threads. Every submitted job must
  // have been waited for.
  ~DigestWorkers();
  DigestWorkers(const DigestWorkers&) = delete;
  DigestWorkers& operator=(const DigestWorkers&) = delete;

  // True when jobs are digested on threads of their own (more than one worker).
  bool parallel() const { return workerCount_ > 1; }
  // Jobs worth having queued or under way at once: enough that no worker
  // waits for the walk, and that the walk, when it waits, can wait for a
  // job well ahead and wake once for many (every wake-up is a round trip to
  // the system's scheduler, under Wine to its server).
  size_t jobsInFlightWanted() const { return parallel() ? 16 * static_cast<size_t>(workerCount_) : 1; }

  // The job stays where it is until it is no longer Queued (see wait).
  void submit(DigestJob* job);
  DigestJob::State state(const DigestJob& job);
  // Blocks until the job is Done or Stopped, and returns which. One thread
  // waits at a time (the walk's).
  DigestJob::State wait(const DigestJob& job);

  // The number of workers `requested` (0: one per logical processor) comes to.
  static int workersFor(int requested);
  static constexpr int kMaxWorkers = 16;

 private:
  void work();
  void digest(FileDigest& fileDigest, DigestJob* job);

  platform::FileSystem& files_;
  const std::atomic<int>& stop_;
  const int workerCount_;
  FileDigest ownDigest_;  // the caller's, when there is one worker

  std::mutex mutex_;
  std::condition_variable queued_;    // a job came, or the workers are to end
  std::condition_variable finished_;  // a job is Done or Stopped
  std::deque<DigestJob*> queue_;
  int idleWorkers_ = 0;                 // waiting for a job: a new one wakes one
  const DigestJob* awaited_ = nullptr;  // its end wakes the waiting thread
  bool closing_ = false;
  std::vector<std::thread> threads_;  // started with the first job
};

}  // namespace scan
