#include "app/win32/main_window.h"

#include <commctrl.h>
#include <objbase.h>
#include <windowsx.h>

#include <algorithm>

#include "app/win32/program_info_window.h"
#include "ui/common_controls.h"
#include "shell/window_texts.h"
#include "common/text.h"
#include "history/win32/history_location.h"
#include "platform/win32/system_folders.h"
#include "realtime/win32/real_time_front_end.h"
#include "scan/win32/item_path_win32.h"
#include "scan/scan_texts.h"
#include "scan/win32/scan_page.h"
#include "settings/key_layout.h"
#include "settings/options.h"
#include "settings/win32/agent_control.h"
#include "tools/win32/file_type_dialog.h"
#include "tools/win32/tools_pages.h"
#include "settings/win32/options_page.h"
#include "update/notice_rules.h"
#include "update/win32/information_page.h"
#include "update/win32/notice_service.h"
#include "update/win32/update_page.h"

namespace app {

using namespace shell;

namespace {

namespace cmd = command;

constexpr wchar_t kMutexName[] = L"Torvane by Ruvik";
// Marks the main window while it is open (not while it closes), for a
// second instance to find it among windows of the same title.
constexpr wchar_t kOpenWindowProperty[] = L"Torvane.MainWindow.Open";
constexpr UINT_PTR kBootTimer = 1;
constexpr UINT_PTR kElapsedTimer = 2;
// Starts what follows the first paint should no paint come (a window shown
// minimised is not painted).
constexpr UINT_PTR kStartUpTimer = 4;
constexpr UINT kStartUpWithoutPaintMs = 250;
// The other pages' controls are made a few at a time: each costs the window's
// thread about a millisecond under Wine.
constexpr size_t kControlsPerSlice = 6;
constexpr int kHelpMenu = 158;
constexpr int kProcessList = 1051;
constexpr int kActiveXList = 1048;
// How long a second instance waits for the first one's window to appear,
// or for a closing first instance to end (its exit is bounded well below).
constexpr ULONGLONG kOtherInstanceWaitMs = 15000;
constexpr DWORD kOtherInstancePollMs = 50;
// How long the exit waits for the agent's windows to close.
constexpr DWORD kAgentStopWaitMs = 3000;
constexpr DWORD kWorkerPollMs = 10;

// The open main window of the program, or nullptr.
HWND findOpenMainWindow() {
  struct Search {
    std::wstring title = text::widen(kProductCaption);
    HWND found = nullptr;
  } search;
  EnumWindows(
      [](HWND w, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        wchar_t title[64] = L"";
        GetWindowTextW(w, title, 64);
        if (s->title != title || !GetPropW(w, kOpenWindowProperty)) return TRUE;
        s->found = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The brush behind every label, made once for the life of the process.
HBRUSH labelBrush() {
  static HBRUSH brush = [] {
    HBITMAP texture = ui::loadBitmap(kLabelTextureBitmap);
    return texture ? CreatePatternBrush(texture) : static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  }();
  return brush;
}

// Whether the control shows on the page: the frame's show on every page.
bool shownOn(Page page, int id) {
  const auto frame = frameControls();
  const auto shown = pageControls(page);
  return std::find(frame.begin(), frame.end(), id) != frame.end() ||
         std::find(shown.begin(), shown.end(), id) != shown.end();
}

struct ListSetUp {
  int id;
  DWORD styles;
  std::vector<ui::ListColumn> columns;
  bool headerBox;
};

// In the order the window sets them up.
const std::vector<ListSetUp>& listSetUps() {
  static const std::vector<ListSetUp> lists = {
      {1025, 0x25, {{"진단명", 160}, {"위치", 370}, {"종류", 100}, {"기타", 0}}, true},
      {1026, 0x25, {{"파일이름", 100}, {"이름", 100}, {"항목", 200}, {"종류", 100}, {"기타", 100}}, false},
      {1028, 0x25, {{"파일이름", 100}, {"이름", 100}, {"종류", 100}, {"MD5", 100}, {"크기", 100}}, false},
      {1032, 0x25, {{"위치", 620}, {"이름", 0}, {"기타", 0}, {"종류", 0}}, true},
      {1048, 0x05, {{"이름", 220}, {"CLSID", 280}, {"상태", 100, true}}, true},
      {1038, 0x25, {{"위치", 330}, {"이름", 100}}, true},
      {1041, 0x25, {{"위치", 350}}, false},
      {1051, 0x25, {{"이름", 500}, {"위치", 0}, {"상태", 100, true}}, true},
      {1053, 0x00, {{"이름", 100}}, false},
  };
  return lists;
}

void setUpList(HWND window, ui::CheckListView& list, const ListSetUp& setUp) {
  if (!list.attach(window, setUp.id)) return;
  list.setUp(setUp.styles, setUp.columns);
  if (setUp.headerBox) list.initHeaderCheckBox();
}

}  // namespace

MainWindow::MainWindow(std::string commandLine) {
  context_.commandLine = std::move(commandLine);
  context_.store = &store_;
  context_.queue = &queue_;
  context_.database_ = &database_;
  context_.startElapsedTimer = [this] {
    context_.elapsedSeconds = 0;
    SetTimer(window(), kElapsedTimer, 1000, nullptr);
  };
  context_.showPage = [this](Page page) { return switchPage(page); };
  context_.currentPage = [this] { return page_; };
  context_.closeProgram = [this] { close(); };
  database_.onTextsChanged([this] {
    tray_.setTip(trayTipText(database_.texts().version, database_.texts().lastUpdate));
  });
  context_.killbitListArrived = [this] { toolsPages_->activeX.loadKillbitList(); };
  makeFirst([](int) { return false; });
  placeLaterControls([](int id) -> std::optional<RECT> {
    const auto p = placeOf(id);
    if (!p) return std::nullopt;
    return RECT{p->x, p->y, p->x + p->width, p->y + p->height};
  });
  scanPage_ = std::make_unique<scan::ScanPage>(context_);
  informationPage_ = std::make_unique<update::InformationPage>(context_);
  toolsPages_ = std::make_unique<tools::ToolsPages>(context_);
  addPage(*informationPage_, std::nullopt, {Page::Information});
  addPage(*scanPage_, CommandOwner::ScanPage, {Page::Scan});
  addPage(toolsPages_->optimisation, CommandOwner::Optimisation, {Page::Optimisation});
  addPage(toolsPages_->activeX, CommandOwner::ActiveX, {Page::ActiveX});
  addPage(toolsPages_->processStartup, CommandOwner::ProcessStartup, {});
  addPage(toolsPages_->plugins, CommandOwner::Plugins, {});
  updatePage_ = std::make_unique<update::UpdatePage>(context_);
  notices_ = std::make_unique<update::NoticeService>(context_);
  settings::OptionHooks hooks;
  hooks.startupUpdateCheck = [this] {
    updatePage_->checkForUpdateAtStartup(optionsPage_->options().flag(settings::Option::AutoUpdate));
  };
  hooks.startNoticePoll = [this] { notices_->poll(); };
  hooks.stopNoticePoll = [this] { notices_->stop(); };
  hooks.openFileTypeDialog = [this] { tools::FileTypeDialog(store_).run(window()); };
  optionsPage_ = std::make_unique<settings::OptionsPage>(context_, std::move(hooks));
  addPage(*optionsPage_, CommandOwner::Options, {Page::Options});
  setOwner(CommandOwner::Update, updatePage_.get());
  realTime_ = std::make_unique<realtime::RealTimeFrontEnd>(context_);
  setOwner(CommandOwner::RealTime, realTime_.get());
}

void MainWindow::addPage(WindowPage& page, std::optional<CommandOwner> owner, std::initializer_list<Page> shows) {
  if (owner) setOwner(*owner, &page);
  for (Page shown : shows) entered_[shown] = &page;
}

MainWindow::~MainWindow() {
  if (window()) DestroyWindow(window());
  if (mutex_) CloseHandle(mutex_);
}

std::span<const ui::Dialog::Entry> MainWindow::messageTable() const {
  using W = MainWindow;
  static constexpr Entry kTable[] = {
      {WM_INITDIALOG, 0, &bind<W, &W::onInitDialog>},
      {WM_DESTROY, 0, &bind<W, &W::onDestroy>},
      {WM_COMMAND, 0, &bind<W, &W::onCommand>},
      {WM_TIMER, 0, &bind<W, &W::onTimer>},
      {WM_ERASEBKGND, 0, &bind<W, &W::onEraseBackground>},
      {WM_CTLCOLORSTATIC, 0, &bind<W, &W::onControlColour>},
      {WM_LBUTTONDOWN, 0, &bind<W, &W::onLeftButtonDown>},
      {WM_MOUSEMOVE, 0, &bind<W, &W::onMouseMove>},
      {WM_PAINT, 0, &bind<W, &W::onPaint>},
      {WM_QUERYDRAGICON, 0, &bind<W, &W::onQueryDragIcon>},
      {kTrayCallback, 0, &bind<W, &W::onTrayCallback>},
      {kAgentAlert, 0, &bind<W, &W::onAgentAlert>},
      {kUiQueueMessage, 0, &bind<W, &W::onUiQueue>},
      {kStartUpSlice, 0, &bind<W, &W::onStartUpSlice>},
      {WM_NOTIFY, kProcessList, &bind<W, &W::onListClick>},
      {WM_NOTIFY, kActiveXList, &bind<W, &W::onActiveXListNotify>},
  };
  return kTable;
}

// ---- Start-up ----------------------------------------------------------

INT_PTR MainWindow::run() {
  if (!takeSingleInstance()) return IDCANCEL;
  return runModal(kMainDialog);
}

HWND MainWindow::create() { return takeSingleInstance() ? createModeless(kMainDialog) : nullptr; }

INT_PTR MainWindow::onInitDialog(WPARAM, LPARAM) {
  HWND w = window();
  context_.window = w;
  SetPropW(w, kOpenWindowProperty, reinterpret_cast<HANDLE>(1));
  queue_.attach(w);
  // Before the window shows: mapping a window without one makes Wine's X11
  // driver fetch a default icon, and the icon set later costs again.
  setIcon();

  store_.writeString(keys::kRoot, keys::kMain, keys::value::kHwnd,
                     settings::handleText(reinterpret_cast<intptr_t>(w)));
  if (context_.commandLine == "boot") SetTimer(w, kBootTimer, 1, nullptr);
  context_.programFolder = win32::programFolder();
  context_.serverUrl = serverUrlFrom(
      store_.readString(keys::kRoot, keys::kMain, "ServerUrl", keys::kDefault));

  // Only the skin is drawn before the window appears; the controls follow its
  // first paint (planStartUp).
  header_.make(w, kHeaderBitmap, kHeaderWidth, kHeaderHeight);
  pagePicture_.make(w, pageBackground(page_), kPageWidth, kPageHeight);
  planStartUp();
  SetTimer(w, kStartUpTimer, kStartUpWithoutPaintMs, nullptr);
  setUpFrame();
  return TRUE;
}

// Once the window has shown and painted itself (its first WM_PAINT starts
// the slices): the other pages' controls (made, placed, skinned) and lists,
// the options (the start-with-Windows box asks the Task Scheduler), the tray
// icon (a fifth of a second under Wine), and last the workers: the database
// reading (a large database keeps a processor busy for a good part of a
// second), the run counter and the table loaders. Each slice is short, and
// the window answers messages and input between them. A command, a timer or
// a notification finishes the start-up first, so it always finds every page
// set up and the tables loading.
void MainWindow::planStartUp() {
  const auto once = [](std::function<void()> step) {
    return [step = std::move(step)] {
      step();
      return true;
    };
  };
  // First the first page: the window shows without its controls (under
  // Wine a child window is erased on its own while its parent shows, most
  // of the time a window with them took to show), and they painted after
  // their parent in any case. The slices' posted messages would otherwise
  // hold their paint back to the end.
  startUpSlices_ = {once([this] { showFirstPage(); }),
                    // Before any control of the other pages: they are made
                    // as version 6 controls.
                    once([] { ui::useCommonControls(); }),
                    once([this] {
                      // Once for the window's thread: the folder picker and
                      // the shell's URL handling expect it.
                      comInitialised_ = SUCCEEDED(
                          CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
                    }),
                    once([this] { openHistory(); }),
                    once([this] {
                      if (startUpWork_) startUpWork_();
                    }),
                    [this] { return createLaterControls(kControlsPerSlice); },
                    once([this] { setUpOtherControls(); })};
  for (const ListSetUp& setUp : listSetUps())
    startUpSlices_.push_back(once([this, &setUp] { setUpList(window(), context_.lists[setUp.id], setUp); }));
  startUpSlices_.push_back(once([this] { optionsPage_->load(); }));
  startUpSlices_.push_back(once([this] { toolsPages_->activeX.loadKillbitList(); }));
  startUpSlices_.push_back(once([this] { trayIconAdded_ = addTrayIcon(); }));
  startUpSlices_.push_back(once([this] { startWorkers(); }));
  startUpSlicesRun_ = 0;
  slicesStarted_ = false;
}

void MainWindow::startSlices() {
  if (slicesStarted_) return;
  slicesStarted_ = true;
  KillTimer(window(), kStartUpTimer);
  PostMessageW(window(), kStartUpSlice, 0, 0);
}

INT_PTR MainWindow::onStartUpSlice(WPARAM, LPARAM) {
  if (runStartUpSlice() && startUpSlicesRun_ < startUpSlices_.size())
    PostMessageW(window(), kStartUpSlice, 0, 0);
  return 0;
}

bool MainWindow::runStartUpSlice() {
  // A slice that waits on another window (the tray icon, the Task Scheduler)
  // answers messages sent meanwhile; they do not start the next slice.
  if (inStartUpSlice_ || startUpSlicesRun_ >= startUpSlices_.size()) return false;
  inStartUpSlice_ = true;
  if (startUpSlices_[startUpSlicesRun_]()) ++startUpSlicesRun_;
  inStartUpSlice_ = false;
  return true;
}

void MainWindow::finishStartUp() {
  while (runStartUpSlice()) {
  }
}

void MainWindow::setIcon() {
  HINSTANCE module = GetModuleHandleW(nullptr);
  icon_ = static_cast<HICON>(
      LoadImageW(module, MAKEINTRESOURCEW(kIcon), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
  // The small one first, from its own picture: given only the large one,
  // the window makes a small copy of it (a few milliseconds under Wine).
  const auto small = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(kIcon), IMAGE_ICON,
                                                   GetSystemMetrics(SM_CXSMICON),
                                                   GetSystemMetrics(SM_CYSMICON), LR_SHARED));
  SendMessageW(window(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
  SendMessageW(window(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
}

void MainWindow::openHistory() {
  historyLog_ = std::make_unique<history::HistoryLog>(history::historyDatabasePath());
  history_ = std::make_unique<history::ProgramHistory>(*historyLog_, history::kProgramTorvane);
  context_.history = history_.get();
}

void MainWindow::showFirstPage() {
  HWND w = window();
  createLaterControls([this](int id) { return shownOn(page_, id); });
  setUpControls(true);
  informationPage_->fill();
  for (int id : frameControls()) ShowWindow(GetDlgItem(w, id), SW_SHOW);
  showPageControls(page_);
  UpdateWindow(w);
  // Where the dialog manager puts the focus on activation, which found no
  // control then.
  if (GetFocus() == w) SendMessageW(w, WM_NEXTDLGCTL, 0, FALSE);
}

void MainWindow::setUpOtherControls() {
  context_.showHeldTexts();
  setUpControls(false);
  showPageControls(page_);
}

void MainWindow::startWorkers() {
  informationPage_->startReadingDatabase();
  notices_->hitCounter(update::kRunCounterPath);
  if (!trayIconAdded_) return;
  if (optionsPage_->options().flag(settings::Option::RealTimeMsg) == 1) notices_->poll();
  startTableLoaders();
}

// Before any window of this instance exists, so a second start shows
// nothing. The other instance may be starting (its window appears soon) or
// closing (its mutex goes soon): both are waited for, a bounded time.
bool MainWindow::takeSingleInstance() {
  if (mutex_) return true;
  const ULONGLONG deadline = GetTickCount64() + kOtherInstanceWaitMs;
  for (;;) {
    mutex_ = CreateMutexW(nullptr, FALSE, kMutexName);
    if (!mutex_ || GetLastError() != ERROR_ALREADY_EXISTS) return firstInstance_ = true;
    CloseHandle(mutex_);
    mutex_ = nullptr;
    if (HWND first = findOpenMainWindow()) {
      ShowWindow(first, SW_RESTORE);
      SetForegroundWindow(first);
      return false;
    }
    if (GetTickCount64() >= deadline) return false;
    Sleep(kOtherInstancePollMs);
  }
}

void MainWindow::setUpControls(bool shownFirst) {
  HWND w = window();
  // Every control was made where the layout puts it (placeLaterControls).
  for (const ButtonSkin& skin : buttonSkins()) {
    if (shownOn(page_, skin.id) != shownFirst) continue;
    ui::HoverButton& button = context_.buttons[skin.id];
    if (!button.attach(w, skin.id)) continue;
    const ControlPlace p = *placeOf(skin.id);
    button.setFaceRect(p.x, p.y, p.x + p.width, p.y + p.height);
    button.setToolTipText(skin.toolTip);
    button.loadBitmaps(skin.normal, skin.pressed, skin.hover);
  }
}

void MainWindow::setUpFrame() {
  HWND w = window();
  SetWindowTextW(w, text::widen(kProductCaption).c_str());
  SetWindowLongPtrW(w, GWL_STYLE, GetWindowLongPtrW(w, GWL_STYLE) | WS_MINIMIZEBOX | WS_SYSMENU);
  SetWindowPos(w, nullptr, 0, 0, kWindowWidth, kWindowHeight, SWP_NOZORDER);
}

bool MainWindow::addTrayIcon() {
  const std::string tip = trayTipText(database_.texts().version, database_.texts().lastUpdate);
  if (!tray_.create(this, kTrayCallback, tip, nullptr, kTrayMenu)) return false;
  tray_.setSecondRecord(this, kTrayCallback, tip, nullptr, kTrayReturnMenu);
  tray_.setIcon(kIcon);
  return true;
}

void MainWindow::startTableLoaders() {
  // Both loaders build their tables from the database the information page reads.
  if (!database_.startLoaders(scan::currentItemPathContext()))
    SendMessageW(window(), WM_COMMAND, IDCANCEL, 0);
}

// ---- Shutdown ----------------------------------------------------------

void MainWindow::close() {
  // From here a new start waits for this instance to end.
  if (window()) RemovePropW(window(), kOpenWindowProperty);
  endDialog(IDCANCEL);
}

INT_PTR MainWindow::onDestroy(WPARAM, LPARAM) {
  startUpSlicesRun_ = startUpSlices_.size();  // a closing window starts nothing more
  RemovePropW(window(), kOpenWindowProperty);
  tray_.remove();
  notices_->closePopup();
  realTime_->closeAlerts();
  settings::stopAgent(kAgentStopWaitMs);
  // Workers that still run stop at their next step.
  context_.flags.stopRequest = 1;
  database_.stopLoading();
  if (comInitialised_) CoUninitialize();
  comInitialised_ = false;
  return 0;
}

// One bound for all of them together: a worker stuck in a request must not
// multiply it (the single-instance mutex is held until the process ends).
bool MainWindow::waitForWorkers(uint32_t ms) const {
  const ULONGLONG deadline = GetTickCount64() + ms;
  for (;;) {
    if (scanPage_->waitForWorkers(0) && toolsPages_->optimisation.waitForWorkers(0) &&
        database_.waitForWorkers(0) && updatePage_->wait(0) && notices_->wait(0))
      return true;
    if (GetTickCount64() >= deadline) return false;
    Sleep(kWorkerPollMs);
  }
}

// ---- Commands ----------------------------------------------------------

INT_PTR MainWindow::onCommand(WPARAM wParam, LPARAM) {
  finishStartUp();
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  // Menus (0), accelerators (1) and button clicks (BN_CLICKED is 0).
  if (code != 0 && code != 1) return 0;
  const auto owner = ownerOf(id);
  if (!owner) return 0;
  if (*owner == CommandOwner::Frame) {
    frameCommand(id);
    return 0;
  }
  const auto page = owners_.find(*owner);
  if (page != owners_.end() && page->second) page->second->onCommand(id);
  return 0;
}

std::optional<bool> MainWindow::commandChecked(int commandId) const {
  const auto owner = ownerOf(commandId);
  if (!owner) return std::nullopt;
  const auto page = owners_.find(*owner);
  if (page == owners_.end() || !page->second) return std::nullopt;
  return page->second->commandChecked(commandId);
}

void MainWindow::frameCommand(int id) {
  switch (id) {
    case cmd::kCancel:
    case cmd::kTrayExit: close(); break;
    case cmd::kClose:
    case cmd::kTrayHide: showWindow(false); break;
    case cmd::kTrayOpen:
    case cmd::kTrayReturn: showWindow(true); break;
    case cmd::kTraySettings:
      showWindow(true);
      switchPage(Page::Options);
      break;
    case cmd::kTabInformation: switchPage(Page::Information); break;
    case cmd::kTabScan: switchPage(Page::Scan); break;
    case cmd::kTabTools:
      if (switchPage(Page::Optimisation)) {
        context_.setText(1040, "대기상태");
        context_.setText(1035, "검사개수 : 0");
        if (store_.readString(keys::kRoot, keys::kMain, keys::value::kAutoMenu, keys::kDefault) == keys::kOn)
          if (WindowPage* tools = owners_[CommandOwner::Optimisation]) tools->onCommand(cmd::kSearch);
      }
      break;
    case cmd::kToolsOptions: switchPage(Page::Options); break;
    case cmd::kTabHelp: showHelpMenu(); break;
    case cmd::kDelete: deleteOnActivePage(); break;
    case cmd::kProgramInfo:
    case cmd::kTrayProgramInfo: showProgramInformation(); break;
    case cmd::kHomePage:
    case cmd::kTrayHomePage: openHomePage(); break;
    default: break;
  }
}

void MainWindow::deleteOnActivePage() {
  CommandOwner owner;
  switch (page_) {
    case Page::Optimisation: owner = CommandOwner::Optimisation; break;
    case Page::Startup: owner = CommandOwner::ProcessStartup; break;
    case Page::Plugins: owner = CommandOwner::Plugins; break;
    default: return;
  }
  if (WindowPage* page = owners_[owner]) page->onCommand(cmd::kDelete);
}

bool MainWindow::switchPage(Page page) {
  const int busy = context_.scanPreparing.load() ? 1 : context_.flags.busy.load();
  if (busy == 1) {
    ui::messageBox(window(), kBusyMessage, ui::applicationCaption(), MB_OK);
    return false;
  }
  if (busy != 0) return false;
  page_ = page;
  showPageControls(page);
  if (const auto entered = entered_.find(page); entered != entered_.end()) entered->second->onEnter();
  pagePicture_.make(window(), pageBackground(page), kPageWidth, kPageHeight);
  InvalidateRect(window(), nullptr, TRUE);
  return true;
}

void MainWindow::showPageControls(Page page) {
  HWND w = window();
  for (int id : allPageControls())
    if (HWND control = GetDlgItem(w, id)) ShowWindow(control, shownOn(page, id) ? SW_SHOW : SW_HIDE);
  informationPage_->setShown(page == Page::Information);
  if (isToolsPage(page)) {
    const ControlPlace h = headingPlace(page);
    MoveWindow(GetDlgItem(w, h.id), h.x, h.y, h.width, h.height, TRUE);
  }
}

void MainWindow::showWindow(bool shown) { ShowWindow(window(), shown ? SW_SHOW : SW_HIDE); }

void MainWindow::showHelpMenu() {
  HMENU menu = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kHelpMenu));
  if (HMENU popup = menu ? GetSubMenu(menu, 0) : nullptr) {
    POINT at;
    GetCursorPos(&at);
    TrackPopupMenu(popup, TPM_LEFTALIGN, at.x, at.y, 0, window(), nullptr);
  }
  if (menu) DestroyMenu(menu);
}

void MainWindow::showProgramInformation() {
  ProgramInfoWindow information;
  information.runModal(kProgramInfoDialog, window());
}

void MainWindow::openHomePage() { ui::openWebPage(context_.serverUrl + "/"); }

// ---- Timers, drawing and the mouse ---------------------------------------

INT_PTR MainWindow::onTimer(WPARAM wParam, LPARAM) {
  finishStartUp();
  if (wParam == kStartUpTimer) {
    KillTimer(window(), kStartUpTimer);
  } else if (wParam == kBootTimer) {
    if (context_.commandLine == "boot") {
      showWindow(false);
      KillTimer(window(), kBootTimer);
    }
  } else if (wParam == update::kNoticeTimer) {
    notices_->onTimer();
  } else if (wParam == kElapsedTimer) {
    if (context_.flags.busy.load() == 1 || context_.scanPreparing.load()) {
      const int seconds = ++context_.elapsedSeconds;
      context_.setText(1018, scan::texts::elapsedLabel(scan::texts::elapsedText(seconds)));
    } else {
      KillTimer(window(), kElapsedTimer);
    }
  }
  return 0;
}

INT_PTR MainWindow::onEraseBackground(WPARAM wParam, LPARAM) {
  HDC dc = reinterpret_cast<HDC>(wParam);
  header_.draw(dc, 0, 0);
  pagePicture_.draw(dc, 0, kPageTop);
  return TRUE;
}

INT_PTR MainWindow::onControlColour(WPARAM wParam, LPARAM lParam) {
  HDC dc = reinterpret_cast<HDC>(wParam);
  SetBkMode(dc, TRANSPARENT);
  const int id = GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
  if (const auto colour = labelColour(id)) SetTextColor(dc, *colour);
  return reinterpret_cast<INT_PTR>(labelBrush());
}

INT_PTR MainWindow::onLeftButtonDown(WPARAM, LPARAM lParam) {
  const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  PostMessageW(window(), WM_NCLBUTTONDOWN, HTCAPTION, lParam);
  if (page_ == Page::Information && kHomePageLink.contains(x, y)) {
    linkHover_.press();
    openHomePage();
  }
  return 0;
}

INT_PTR MainWindow::onMouseMove(WPARAM, LPARAM lParam) {
  const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  linkHover_.track(page_ == Page::Information && kHomePageLink.contains(x, y));
  return 0;
}

INT_PTR MainWindow::onPaint(WPARAM, LPARAM) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window(), &paint);
  if (IsIconic(window()) && icon_) {
    RECT client;
    GetClientRect(window(), &client);
    const int x = (client.right - GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (client.bottom - GetSystemMetrics(SM_CYICON) + 1) / 2;
    DrawIcon(dc, x, y, icon_);
  }
  EndPaint(window(), &paint);
  startSlices();
  return 0;
}

INT_PTR MainWindow::onQueryDragIcon(WPARAM, LPARAM) { return reinterpret_cast<INT_PTR>(icon_); }

bool MainWindow::onUnlistedMessage(UINT message, WPARAM, LPARAM, INT_PTR* result) {
  if (message != ui::TrayIcon::taskbarCreatedMessage()) return false;
  // Explorer started again: its new task bar has no icon of ours.
  tray_.addAgain();
  *result = 0;
  return true;
}

INT_PTR MainWindow::onTrayCallback(WPARAM wParam, LPARAM lParam) {
  finishStartUp();
  return tray_.onNotification(wParam, lParam);
}

INT_PTR MainWindow::onAgentAlert(WPARAM, LPARAM) {
  finishStartUp();
  realTime_->onAgentAlert();
  return 1;
}

INT_PTR MainWindow::onUiQueue(WPARAM, LPARAM) {
  finishStartUp();
  queue_.drain();
  return 0;
}

// A click on a row's check box in list 1051 leaves that row selected when
// it becomes checked and none selected when it is cleared.
INT_PTR MainWindow::onListClick(WPARAM, LPARAM lParam) {
  finishStartUp();
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header->code != NM_CLICK) return 0;
  const auto* click = reinterpret_cast<const NMITEMACTIVATE*>(lParam);
  HWND list = header->hwndFrom;
  LVHITTESTINFO hit{};
  hit.pt = click->ptAction;
  if (ListView_HitTest(list, &hit) < 0 || !(hit.flags & LVHT_ONITEMSTATEICON)) return 0;
  const bool wasChecked = ListView_GetCheckState(list, hit.iItem) != FALSE;
  for (int row = -1; (row = ListView_GetNextItem(list, row, LVNI_SELECTED)) >= 0;)
    ListView_SetItemState(list, row, 0, LVIS_SELECTED);
  if (!wasChecked) ListView_SetItemState(list, hit.iItem, LVIS_SELECTED, LVIS_SELECTED);
  return 0;
}

INT_PTR MainWindow::onActiveXListNotify(WPARAM, LPARAM lParam) {
  finishStartUp();
  return toolsPages_->activeX.onNotify(*reinterpret_cast<const NMHDR*>(lParam));
}

}  // namespace app
