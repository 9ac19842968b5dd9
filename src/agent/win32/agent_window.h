// The agent's one window: never visible, single instance by its mutex. It
// publishes "hwnd_agent", loads the detection table, watches "C:\" for new
// files and the Run keys (the user's, the machine's and the machine's key of
// 32-bit programs) for new values, checks new files on its 500 ms timer and
// hands findings to the main program one at a time.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <span>
#include <string>

#include "agent/agent_change_handler.h"
#include "agent/agent_channel.h"
#include "agent/detection.h"
#include "agent/folder_lister.h"
#include "agent/startup_report.h"
#include "history/history_log.h"
#include "agent/win32/directory_watcher.h"
#include "agent/win32/key_change_watch.h"
#include "agent/win32/startup_watcher.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/win32_file_system.h"
#include "settings/registry_store.h"
#include "ui/dialog.h"

namespace agent {

// Messages between the agent's own threads.
inline constexpr UINT kWmStartupWatchEnded = WM_USER;       // 0x400
inline constexpr UINT kWmStartupChanged = WM_USER + 1;      // 0x401
inline constexpr UINT kWmChannelChanged = WM_USER + 2;      // a value of the alert channel was set
inline constexpr UINT kWmListed = WM_USER + 3;              // the folder lister found entries

inline constexpr UINT kTimerHide = 1;
inline constexpr UINT kTimerCheckFiles = 2;
inline constexpr UINT kTimerDeliver = 3;  // while findings wait for an answer
inline constexpr UINT kCheckFilesMs = 500;
inline constexpr UINT kDeliverPollMs = 20;
// The log list keeps at most this many lines and characters; when either is
// passed the older half goes at once (one refill per half, not one deletion
// at the top per line).
inline constexpr int kMaxLogLines = 100000;
inline constexpr size_t kMaxLogChars = 16 << 20;
// Entries the lister found are taken in portions, for at most this long per
// message, so that alerts and notices keep flowing meanwhile.
inline constexpr size_t kListedPortion = 256;
inline constexpr ULONGLONG kListedTurnMs = 30;

inline constexpr const char* kWatchedDirectory = "C:\\";

class AgentWindow final : public ui::Dialog, private AlertPoster, private FileSizes, private AgentLog {
 public:
  AgentWindow();
  ~AgentWindow() override;

  // Creates the window (hidden); false when it could not be made.
  bool create();
  // True once the window was destroyed (a second instance destroys itself
  // during its creation).
  bool closed() const { return closed_; }

  // The notify filter of the check boxes 1001 to 1008.
  unsigned long notifyFilterFromBoxes() const;

 private:
  std::span<const Entry> messageTable() const override;

  INT_PTR onInitDialog(WPARAM, LPARAM);
  INT_PTR onCancel(WPARAM, LPARAM);
  INT_PTR onClose(WPARAM, LPARAM);
  INT_PTR onDestroy(WPARAM, LPARAM);
  INT_PTR onTimer(WPARAM, LPARAM);
  INT_PTR onStartupChanged(WPARAM, LPARAM);
  INT_PTR onStartupWatchEnded(WPARAM, LPARAM);
  INT_PTR onChannelChanged(WPARAM, LPARAM);
  INT_PTR onListed(WPARAM, LPARAM);
  INT_PTR onTrustReset(WPARAM, LPARAM);
  INT_PTR onPaint(WPARAM, LPARAM);
  INT_PTR onQueryDragIcon(WPARAM, LPARAM);
  INT_PTR onDetectionTableText(WPARAM, LPARAM);

  bool takeSingleInstance();
  void hideFromEverything();
  void loadDetectionTable();
  void showDetectionTable();
  void checkInitialBoxes();
  void startWatching();
  void startStartupWatchers();
  void startAnswerWatch();
  void stopWatching();
  void deliverFindings();
  void checkFiles();
  void takeStartupReports();
  void takeListed();
  void runOverdueTimedWork();
  void trimLog(HWND list);

  // AlertPoster, FileSizes, AgentLog
  void post(intptr_t window, unsigned message) override;
  std::optional<uint64_t> sizeOf(const std::string& path) override;
  std::string longPath(const std::string& path) override;
  void logLine(const std::string& line) override;

  settings::RegistryStore store_;
  AgentChannel channel_;
  TrustedZone trust_;
  history::HistoryLog historyLog_;  // the alerts raised; lost events are ignored
  history::ProgramHistory history_{historyLog_, history::kProgramAgent};
  std::optional<AgentDetection> detection_;
  win32::Win32FileSystem files_;  // where the change handler looks for missed files
  std::optional<BackgroundLister> lister_;
  std::shared_ptr<AgentChangeHandler> changeHandler_;
  DirectoryWatcher watcher_;
  StartupReportQueue reports_;
  std::optional<StartupWatcher> userRunWatcher_;
  std::optional<StartupWatcher> machineRunWatcher_;
  std::optional<StartupWatcher> machineRun32Watcher_;
  // Tells the window when the channel's values are set, so a queued finding
  // goes out as soon as the main program has answered the last alert.
  std::optional<KeyChangeWatch> answerWatch_;
  win32::unique_handle mutex_;
  HICON icon_ = nullptr;
  std::string programFolder_;
  std::string windowsFolder_;
  std::string userName_;
  bool closed_ = false;
  bool closing_ = false;
  bool starting_ = false;
  bool closeAfterStart_ = false;
  size_t logChars_ = 0;  // characters of the lines this window logged since the last trim
  // When the timed work last ran: WM_TIMER comes only when the queue is
  // empty, so a burst of notifications would hold it back.
  ULONGLONG lastCheck_ = 0;
  ULONGLONG lastDelivery_ = 0;
};

}  // namespace agent
