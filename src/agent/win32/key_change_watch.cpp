/*
 * Runs one thread that opens the registry key for notification, arms a one-shot value-change
 * notice on a manual-reset event, and waits on that event together with the stop event. Each
 * signal calls `changed` and the loop arms again; a key that cannot be opened or armed leaves the
 * thread waiting only on the stop event for kRetryMs before trying anew.
 */
#include "agent/win32/key_change_watch.h"

#include "common/text.h"

namespace agent {
namespace {
constexpr DWORD kRetryMs = 500;  // after the key could not be opened or watched
}  // namespace

KeyChangeWatch::KeyChangeWatch(HKEY root, std::string keyPath, std::function<void()> changed)
    : root_(root),
      keyPath_(std::move(keyPath)),
      changed_(std::move(changed)),
      stopEvent_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

KeyChangeWatch::~KeyChangeWatch() {
  if (!thread_.joinable()) return;
  SetEvent(stopEvent_.get());
  thread_.join();
}

bool KeyChangeWatch::start() {
  // A second start, or a stop event that could not be made, is refused.
  if (thread_.joinable() || !stopEvent_) return false;
  try {
    thread_ = std::thread([this] { run(); });
  } catch (...) {
    return false;
  }
  return true;
}

// Opens the key when needed and asks for the next change.
bool KeyChangeWatch::arm(win32::unique_hkey* key, HANDLE changed) {
  if (!key->get()) {
    HKEY raw = nullptr;
    if (RegOpenKeyExW(root_, text::widen(keyPath_).c_str(), 0, KEY_NOTIFY, &raw) != ERROR_SUCCESS)
      return false;
    *key->put() = raw;
  }
  // Cleared before arming, so the signal of the last change does not fire again at once.
  ResetEvent(changed);
  if (RegNotifyChangeKeyValue(key->get(), FALSE, REG_NOTIFY_CHANGE_LAST_SET, changed, TRUE) ==
      ERROR_SUCCESS)
    return true;
  key->reset();  // deleted meanwhile: opened again once it is back
  return false;
}

void KeyChangeWatch::run() {
  win32::unique_handle changed(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  win32::unique_hkey key;
  while (true) {
    const bool armed = changed && arm(&key, changed.get());
    HANDLE events[2] = {stopEvent_.get(), changed.get()};
    // Unarmed, only the stop event counts and the wait ends after kRetryMs for the next try.
    const DWORD wait = WaitForMultipleObjects(armed ? 2 : 1, events, FALSE, armed ? INFINITE : kRetryMs);
    if (wait == WAIT_OBJECT_0) break;
    if (wait == WAIT_OBJECT_0 + 1) changed_();
    // Keeps a failing wait from spinning.
    if (wait == WAIT_FAILED) Sleep(kRetryMs);
  }
}

}  // namespace agent
