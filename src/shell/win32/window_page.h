// What the main window shares with the pages and subsystems it routes to:
// the window, the flags of its workers, the registry, the cross-thread
// queue, the facts of the start-up, the controls every page uses, and the
// definition database the window read at start-up.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "shell/main_window_layout.h"
#include "common/work_flags.h"
#include "scan/definition_database.h"
#include "scan/scan_type_choice.h"
#include "settings/registry_store.h"
#include "ui/check_list_view.h"
#include "ui/hover_button.h"
#include "ui/ui_queue.h"

namespace scan {
class StartupDatabase;
}
namespace history {
class HistoryRecorder;
}  // namespace history


namespace shell {

class WindowContext {
 public:
  HWND window = nullptr;
  WorkFlags flags;
  settings::RegistryStore* store = nullptr;
  ui::UiQueue* queue = nullptr;
  // The protection history: this program's recorder (events name torvane.exe).
  history::HistoryRecorder* history = nullptr;

  std::string commandLine;
  std::string programFolder;  // ends in a backslash
  std::string serverUrl;      // no trailing slash

  // Facts of the information page that other pieces use.
  std::string userName;
  std::string windowsFolder;  // ends in a backslash
  std::string systemFolder;   // ends in a backslash
  scan::ScanTypeChoice scanType;

  // Seconds of the running scan, counted by timer 2.
  std::atomic<int> elapsedSeconds{0};
  // A scan was started and waits for the tables or reads the database: it
  // counts as running for the timer and the page switch.
  std::atomic<bool> scanPreparing{false};

  // The database read at start-up, its tables and texts (the window owns it).
  scan::StartupDatabase& database() const { return *database_; }
  scan::StartupDatabase* database_ = nullptr;

  std::map<int, ui::CheckListView> lists;  // every list view, by id
  std::map<int, ui::HoverButton> buttons;  // every hover button, by id

  ui::CheckListView& list(int id) { return lists[id]; }
  // A control not made yet (the window makes the other pages' controls
  // after its first paint) gets its text when showHeldTexts runs.
  void setText(int id, const std::string& text) const;
  void showHeldTexts() const;
  std::string databasePath() const { return programFolder + scan::kDatabaseFileName; }

  // Provided by the window.
  std::function<void()> startElapsedTimer;
  std::function<bool(Page)> showPage;  // false when refused (busy)
  std::function<Page()> currentPage;
  std::function<void()> closeProgram;  // as the cancel command
  std::function<void()> killbitListArrived;  // fetched at start-up after the page read none

 private:
  mutable std::map<int, std::string> heldTexts_;
};

// A page (or subsystem) of the main window: its slice of the command table,
// and what it shows each time the window switches to it.
class WindowPage {
 public:
  virtual ~WindowPage() = default;
  virtual void onCommand(int /*id*/) {}
  virtual std::optional<bool> commandChecked(int /*id*/) const { return std::nullopt; }
  // The page's controls were just shown: set its entry texts.
  virtual void onEnter() {}
};

}  // namespace shell
