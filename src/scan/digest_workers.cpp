/*
 * Runs digest jobs either inline or on a pool of threads sharing one mutex-guarded queue. submit
 * queues a job and starts the pool on first use; each worker loops in work, taking the front job
 * and digesting it with its own FileDigest. digest stores the result and state under the mutex and
 * wakes the walk only when that job is the one it waits for.
 */
#include "scan/digest_workers.h"

#include <algorithm>

#include "common/text.h"

namespace scan {

// A non-positive request takes the processor count; hardware_concurrency may report 0, which the
// clamp lifts to 1, as it lowers anything above kMaxWorkers.
int DigestWorkers::workersFor(int requested) {
  const int wanted = requested > 0 ? requested : static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(wanted, 1, kMaxWorkers);
}

DigestWorkers::DigestWorkers(platform::FileSystem& files, int workers, const std::atomic<int>& stop)
    : files_(files), stop_(stop), workerCount_(workersFor(workers)), ownDigest_(files) {}

DigestWorkers::~DigestWorkers() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
  }
  queued_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void DigestWorkers::submit(DigestJob* job) {
  if (!parallel()) {
    digest(ownDigest_, job);
    return;
  }
  bool wake = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(job);
    // The threads start with the first candidate: a scan without one never
    // has them.
    if (threads_.empty())
      for (int i = 0; i < workerCount_; ++i) threads_.emplace_back([this] { work(); });
    // Only an idle worker needs waking, and the notify comes after the lock is released; a busy
    // worker finds the job when it next checks the queue.
    wake = idleWorkers_ > 0;
  }
  if (wake) queued_.notify_one();
}

DigestJob::State DigestWorkers::state(const DigestJob& job) {
  std::lock_guard<std::mutex> lock(mutex_);
  return job.state;
}

DigestJob::State DigestWorkers::wait(const DigestJob& job) {
  std::unique_lock<std::mutex> lock(mutex_);
  awaited_ = &job;
  finished_.wait(lock, [&] { return job.state != DigestJob::State::Queued; });
  awaited_ = nullptr;
  return job.state;
}

void DigestWorkers::work() {
  FileDigest fileDigest(files_);
  while (true) {
    DigestJob* job = nullptr;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      ++idleWorkers_;
      queued_.wait(lock, [&] { return closing_ || !queue_.empty(); });
      --idleWorkers_;
      // The queue is empty here only when closing, so jobs still queued are drained before a
      // worker ends.
      if (queue_.empty()) return;
      job = queue_.front();
      queue_.pop_front();
    }
    digest(fileDigest, job);
  }
}

void DigestWorkers::digest(FileDigest& fileDigest, DigestJob* job) {
  std::string digest;
  if (stop_.load(std::memory_order_relaxed) != 1) {
    fileDigest.setSourceKind(FileDigest::kFile);
    fileDigest.setPath(job->path);
    fileDigest.setFormat(1);
    fileDigest.setEnabled(1);
    fileDigest.setStopFlag(&stop_);
    digest = text::toUpperAscii(fileDigest.digestText());
  }
  // Stop pressed before or during the digest: it is not to be used.
  const bool stopped = stop_.load(std::memory_order_relaxed) == 1;
  bool awaited = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    job->digest = std::move(digest);
    job->state = stopped ? DigestJob::State::Stopped : DigestJob::State::Done;
    awaited = job == awaited_;
  }
  if (awaited) finished_.notify_all();
}

}  // namespace scan
