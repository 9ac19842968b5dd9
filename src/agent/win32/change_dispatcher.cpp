/*
 * Carries one watch's notifications from the watching thread to the delivering thread and on to
 * the handler. send wraps each notification in a NotificationTask that shares ownership of the
 * dispatcher, keeping it alive while tasks are queued. When the notifier refuses a file change, a
 * flag records the loss. A later send or tick then queues a ReadError with ERROR_NOTIFY_ENUM_DIR
 * in its place. deliver copies the handler under the mutex, applies the filter and calls the
 * handler method for the notification's kind. The stop notice sets the event that
 * sendStopNoticeAndWait waits on, both when it is delivered and when its task is destroyed unrun.
 */
#include "agent/win32/change_dispatcher.h"

namespace agent {
namespace {

class NotificationTask final : public DelayedTask {
 public:
  NotificationTask(std::shared_ptr<ChangeDispatcher> dispatcher, Notification n)
      : dispatcher_(std::move(dispatcher)), n_(std::move(n)) {}
  // A stop notice destroyed without running still sets the event, so the waiting worker does not
  // sit out its whole timeout.
  ~NotificationTask() override {
    if (!ran_ && n_.kind == ChangeKind::WatchStopped) dispatcher_->stopNoticeDiscarded();
  }
  void run() override {
    ran_ = true;
    dispatcher_->deliver(n_);
  }

 private:
  std::shared_ptr<ChangeDispatcher> dispatcher_;
  Notification n_;
  bool ran_ = false;
};

}  // namespace

ChangeDispatcher::ChangeDispatcher(std::shared_ptr<ChangeHandler> handler, unsigned flags,
                                   std::string_view include, std::string_view exclude,
                                   std::string directory)
    : handler_(std::move(handler)),
      filter_(flags, include, exclude, directory),
      directory_(std::move(directory)),
      stopDelivered_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

// After the reset, deliver finds no handler and drops notifications. A stop notice still sets its
// event.
void ChangeDispatcher::detachHandler() {
  std::lock_guard lock(mutex_);
  handler_.reset();
}

bool ChangeDispatcher::queue(DelayedNotifier& notifier, Notification n) {
  return notifier.send(std::make_unique<NotificationTask>(shared_from_this(), std::move(n)));
}

void ChangeDispatcher::send(DelayedNotifier& notifier, Notification n) {
  // A pending lost-change report is queued first, so it goes ahead of this notification.
  reportUnsentChanges(notifier);
  const bool change = n.kind == ChangeKind::Added || n.kind == ChangeKind::Removed ||
                      n.kind == ChangeKind::Modified || n.kind == ChangeKind::Renamed;
  // Only the four file-change kinds set the flag. A refused start, error or stop notice is not
  // reported later.
  if (!queue(notifier, std::move(n)) && change) changesUnsent_ = true;
}

void ChangeDispatcher::reportUnsentChanges(DelayedNotifier& notifier) {
  // exchange clears the flag and reads it in one step. If the report cannot be queued either, the
  // flag is set again for the next attempt.
  if (changesUnsent_.exchange(false) &&
      !queue(notifier, Notification{ChangeKind::ReadError, directory_, {}, ERROR_NOTIFY_ENUM_DIR}))
    changesUnsent_ = true;
}

bool ChangeDispatcher::sendStopNoticeAndWait(DelayedNotifier& notifier, DWORD timeoutMs) {
  if (flags() & filter_flag::kNoStoppedNotice) return true;
  // The event is manual-reset, so a set left over from an earlier stop would otherwise end this
  // wait at once.
  ResetEvent(stopDelivered_.get());
  send(notifier, Notification{ChangeKind::WatchStopped, directory_, {}, 0});
  return WaitForSingleObject(stopDelivered_.get(), timeoutMs) == WAIT_OBJECT_0;
}

void ChangeDispatcher::deliver(const Notification& n) {
  std::shared_ptr<ChangeHandler> handler;
  {
    std::lock_guard lock(mutex_);
    handler = handler_;
  }
  // The handler is copied under the lock and then called outside it. A concurrent detachHandler
  // therefore cannot destroy the handler mid-call, and the lock is not held during the call.
  if (handler && filter_.passes(n, [&](const Notification& x) {
        return handler->filterTest(x.kind, x.path, x.newPath);
      }))
    call(*handler, n);
  // The event is set even when there is no handler or the filter drops the notice, so the waiting
  // worker is always released.
  if (n.kind == ChangeKind::WatchStopped) SetEvent(stopDelivered_.get());
}

void ChangeDispatcher::call(ChangeHandler& h, const Notification& n) {
  switch (n.kind) {
    case ChangeKind::Added: h.onFileAdded(n.path); break;
    case ChangeKind::Removed: h.onFileRemoved(n.path); break;
    case ChangeKind::Modified: h.onFileModified(n.path); break;
    case ChangeKind::Renamed: h.onFileRenamed(n.path, n.newPath); break;
    case ChangeKind::ReadError: h.onReadError(n.error, directory_); break;
    case ChangeKind::WatchStarted: h.onWatchStarted(n.error, directory_); break;
    case ChangeKind::WatchStopped:
      // An exception from onWatchStopped ends here with two beeps. Exceptions from the other kinds
      // of call are not caught.
      try {
        h.onWatchStopped(directory_);
      } catch (...) {
        MessageBeep(0xFFFFFFFF);
        MessageBeep(0xFFFFFFFF);
      }
      break;
  }
}

}  // namespace agent
