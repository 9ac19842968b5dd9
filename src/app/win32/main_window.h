// The main window of torvane.exe: the skinned frame with its header tabs,
// the eight pages and their switching, the tray icon, the timers and the
// routing of every command to the page or subsystem that owns it.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/command_table.h"
#include "shell/main_window_layout.h"
#include "shell/win32/window_page.h"
#include "history/history_log.h"
#include "platform/win32/win32_registry.h"
#include "scan/win32/startup_database.h"
#include "ui/dialog.h"
#include "ui/shell.h"
#include "ui/tray_icon.h"
#include "ui/ui_queue.h"

namespace scan {
class ScanPage;
}
namespace update {
class InformationPage;
class UpdatePage;
class NoticeService;
}
namespace settings {
class OptionsPage;
}
namespace tools {
struct ToolsPages;
}
namespace realtime {
class RealTimeFrontEnd;
}

namespace app {

inline constexpr int kMainDialog = 102;
inline constexpr UINT kTrayCallback = 0x1105;
inline constexpr UINT kAgentAlert = 0x7E8;
inline constexpr UINT kUiQueueMessage = WM_APP + 0x21;
inline constexpr UINT kStartUpSlice = WM_APP + 0x22;
inline constexpr UINT kTrayMenu = 160;
inline constexpr UINT kTrayReturnMenu = 161;
inline constexpr int kIcon = 128;

class MainWindow final : public ui::Dialog {
 public:
  explicit MainWindow(std::string commandLine);
  ~MainWindow() override;

  // Runs the window modally; returns when the program ends. A second
  // instance makes no window: it brings the first one forward and returns.
  INT_PTR run();
  // The window without a loop of its own, for tests (they pump messages);
  // nullptr for a second instance.
  HWND create();

  // The program's own work that must be done before any command: it runs
  // right after the window's first paint. Set before run().
  void setStartUpWork(std::function<void()> work) { startUpWork_ = std::move(work); }

  // Ends the program's loop: the cancel command.
  void close();
  // Waits up to `ms` for every worker; false when one still runs.
  bool waitForWorkers(uint32_t ms) const;

  std::optional<bool> commandChecked(int commandId) const override;

  // State for the tests.
  shell::Page page() const { return page_; }
  bool firstInstance() const { return firstInstance_; }
  shell::WindowContext& context() { return context_; }
  ui::TrayIcon& tray() { return tray_; }
  scan::ScanPage& scanPage() { return *scanPage_; }
  tools::ToolsPages& toolsPages() { return *toolsPages_; }
  update::NoticeService& notices() { return *notices_; }
  realtime::RealTimeFrontEnd& realTime() { return *realTime_; }

  // Lets a subsystem take over the commands of its owner in the table.
  void setOwner(shell::CommandOwner owner, shell::WindowPage* page) { owners_[owner] = page; }
  // Adds a page: the commands of `owner` go to it, and it is told when the
  // window switches to each of `shows`.
  void addPage(shell::WindowPage& page, std::optional<shell::CommandOwner> owner,
               std::initializer_list<shell::Page> shows);

 protected:
  std::span<const Entry> messageTable() const override;
  bool onUnlistedMessage(UINT message, WPARAM, LPARAM, INT_PTR* result) override;

 private:
  INT_PTR onInitDialog(WPARAM, LPARAM);
  INT_PTR onDestroy(WPARAM, LPARAM);
  INT_PTR onCommand(WPARAM, LPARAM);
  INT_PTR onTimer(WPARAM, LPARAM);
  INT_PTR onEraseBackground(WPARAM, LPARAM);
  INT_PTR onControlColour(WPARAM, LPARAM);
  INT_PTR onLeftButtonDown(WPARAM, LPARAM);
  INT_PTR onMouseMove(WPARAM, LPARAM);
  INT_PTR onPaint(WPARAM, LPARAM);
  INT_PTR onQueryDragIcon(WPARAM, LPARAM);
  INT_PTR onTrayCallback(WPARAM, LPARAM);
  INT_PTR onAgentAlert(WPARAM, LPARAM);
  INT_PTR onUiQueue(WPARAM, LPARAM);
  INT_PTR onStartUpSlice(WPARAM, LPARAM);
  INT_PTR onListClick(WPARAM, LPARAM);
  INT_PTR onActiveXListNotify(WPARAM, LPARAM);

  // The start-up steps.
  bool takeSingleInstance();
  // What follows the first paint, in slices, each from a message of its own
  // so that the window answers between them.
  void planStartUp();
  // Posts the first slice, once.
  void startSlices();
  // Runs the next slice (a slice that is not done runs again next time);
  // false when none was left.
  bool runStartUpSlice();
  // Runs every slice still left, at once: for whatever needs the whole
  // start-up (a command, a timer, a notification).
  void finishStartUp();
  void setIcon();
  void openHistory();
  // The frame's and the first page's controls: made, set up, filled, shown
  // and painted.
  void showFirstPage();
  // The other pages' controls, once made: texts, places and faces.
  void setUpOtherControls();
  void startWorkers();
  // The buttons' faces and tooltips of the controls the first page shows, or
  // of all the others (hidden until their page shows).
  void setUpControls(bool shownFirst);
  void setUpFrame();
  bool addTrayIcon();
  void startTableLoaders();

  void frameCommand(int id);
  bool switchPage(shell::Page page);  // with the busy rule
  void showPageControls(shell::Page page);
  void showWindow(bool shown);
  void showHelpMenu();
  void showProgramInformation();
  void openHomePage();
  void deleteOnActivePage();

  shell::WindowContext context_;
  scan::StartupDatabase database_;
  // Opened after the first paint: finding its folder loads the shell.
  std::unique_ptr<history::HistoryLog> historyLog_;
  std::unique_ptr<history::ProgramHistory> history_;
  win32::Win32Registry registry_;
  settings::RegistryStore store_{registry_};
  ui::UiQueue queue_{kUiQueueMessage};
  ui::TrayIcon tray_;
  std::unique_ptr<scan::ScanPage> scanPage_;
  std::unique_ptr<update::InformationPage> informationPage_;
  std::unique_ptr<tools::ToolsPages> toolsPages_;
  std::unique_ptr<settings::OptionsPage> optionsPage_;
  std::unique_ptr<update::UpdatePage> updatePage_;
  std::unique_ptr<update::NoticeService> notices_;
  std::unique_ptr<realtime::RealTimeFrontEnd> realTime_;
  std::map<shell::CommandOwner, shell::WindowPage*> owners_;
  std::map<shell::Page, shell::WindowPage*> entered_;  // told when their page is shown

  HANDLE mutex_ = nullptr;
  bool firstInstance_ = false;
  bool comInitialised_ = false;
  std::function<void()> startUpWork_;
  std::vector<std::function<bool()>> startUpSlices_;  // true when done
  size_t startUpSlicesRun_ = 0;
  bool slicesStarted_ = false;
  bool inStartUpSlice_ = false;
  bool trayIconAdded_ = false;
  shell::Page page_ = shell::Page::Information;
  ui::LinkHover linkHover_;
  ui::Picture header_;
  ui::Picture pagePicture_;
  HICON icon_ = nullptr;
};

}  // namespace app
