/*
 * Runs the agent's hidden dialog. On creation it claims a named mutex and publishes its window
 * handle through the channel. It then loads the detection table and starts a directory watch,
 * three Run-key watchers and a registry-key watch. Those watchers reach the window only through
 * posted messages and the shared StartupReportQueue. The message handlers and the check-files
 * timer feed their results to the detection, which raises one finding at a time. The window also
 * serves the detection as its alert poster, its file-size and long-path source, and its log. On
 * destruction every watch stops before the channel's pending flags are cleared, and a close
 * request that arrives during start-up is deferred until start-up ends.
 */
#include "agent/win32/agent_window.h"

#include <commctrl.h>

#include <algorithm>

#include "wardsel_resource.h"
#include "agent/agent_change_handler.h"
#include "agent/detection_rows.h"
#include "agent/notification_filter.h"
#include "common/text.h"
#include "history/win32/history_location.h"
#include "platform/win32/system_folders.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_registry.h"
#include "scan/definition_database.h"
#include "settings/key_layout.h"
#include "scan/win32/item_path_win32.h"

namespace agent {
namespace {

// Pairs a check box with the notify-filter bit it adds when checked.
struct FilterBox {
  int id;
  unsigned long bit;
};
constexpr FilterBox kFilterBoxes[] = {
    {IDC_FILE_NAME, FILE_NOTIFY_CHANGE_FILE_NAME},     {IDC_DIR_NAME, FILE_NOTIFY_CHANGE_DIR_NAME},
    {IDC_SIZE_BOX, FILE_NOTIFY_CHANGE_SIZE},               {IDC_LAST_ACCESS, FILE_NOTIFY_CHANGE_LAST_ACCESS},
    {IDC_CREATION, FILE_NOTIFY_CHANGE_CREATION},       {IDC_LAST_WRITE, FILE_NOTIFY_CHANGE_LAST_WRITE},
    {IDC_SECURITY, FILE_NOTIFY_CHANGE_SECURITY},       {IDC_ATTRIBUTES, FILE_NOTIFY_CHANGE_ATTRIBUTES},
};

uint64_t systemFileTime() {
  FILETIME t;
  GetSystemTimeAsFileTime(&t);
  // Joins the two 32-bit halves of the system time into one 64-bit count of 100-ns intervals.
  return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

std::string nowAsFileTime() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  // Formats the local time, not UTC, through fileTimeText.
  return fileTimeText(LocalTime{t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond});
}

}  // namespace

// Members are built in declaration order. store_ is declared before channel_ and trust_, which
// both take it.
AgentWindow::AgentWindow()
    : store_(win32::systemRegistry()),
      channel_(store_),
      trust_(store_),
      historyLog_(history::historyDatabasePath()),
      watcher_(DelayedNotifier::Mode::Window, filter_flag::kFileNameOnly) {}

// Stops the watches if they still run. The optionals are reset, so a second stop after onDestroy
// finds them already empty.
AgentWindow::~AgentWindow() { stopWatching(); }

// A second instance destroys itself inside its own WM_INITDIALOG. A null window with closed_ set
// is therefore still success, and the caller tells that case apart through closed().
bool AgentWindow::create() { return createModeless(IDD_AGENT) != nullptr || closed_; }

std::span<const ui::Dialog::Entry> AgentWindow::messageTable() const {
  // For the WM_COMMAND and WM_NOTIFY entries, the second field names the command or control the
  // handler is for.
  static constexpr Entry kTable[] = {
      {WM_INITDIALOG, 0, &bind<AgentWindow, &AgentWindow::onInitDialog>},
      {WM_PAINT, 0, &bind<AgentWindow, &AgentWindow::onPaint>},
      {WM_QUERYDRAGICON, 0, &bind<AgentWindow, &AgentWindow::onQueryDragIcon>},
      {WM_DESTROY, 0, &bind<AgentWindow, &AgentWindow::onDestroy>},
      {WM_CLOSE, 0, &bind<AgentWindow, &AgentWindow::onClose>},
      {WM_COMMAND, IDCANCEL, &bind<AgentWindow, &AgentWindow::onCancel>},
      {kWmStartupWatchEnded, 0, &bind<AgentWindow, &AgentWindow::onStartupWatchEnded>},
      {kWmStartupChanged, 0, &bind<AgentWindow, &AgentWindow::onStartupChanged>},
      {kWmChannelChanged, 0, &bind<AgentWindow, &AgentWindow::onChannelChanged>},
      {kWmListed, 0, &bind<AgentWindow, &AgentWindow::onListed>},
      {WM_TIMER, 0, &bind<AgentWindow, &AgentWindow::onTimer>},
      {kWmAgentTrustReset, 0, &bind<AgentWindow, &AgentWindow::onTrustReset>},
      {WM_NOTIFY, IDC_DETECTION_TABLE, &bind<AgentWindow, &AgentWindow::onDetectionTableText>},
  };
  return kTable;
}

// --- initialisation ---

INT_PTR AgentWindow::onInitDialog(WPARAM, LPARAM) {
  HWND w = window();
  icon_ = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_AGENT));
  SendMessageW(w, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
  SendMessageW(w, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
  // The instance check comes before publishing, so a second instance never replaces the handle the
  // first one published.
  if (!takeSingleInstance()) {
    SendMessageW(w, WM_COMMAND, IDCANCEL, 0);
    return FALSE;
  }
  channel_.publishAgentWindow(reinterpret_cast<intptr_t>(w));
  HWND table = GetDlgItem(w, IDC_DETECTION_TABLE);
  SendMessageW(table, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  // The three columns are the ones onDetectionTableText fills, in the same order.
  const std::pair<const wchar_t*, int> columns[] = {{L"DB", 350}, {L"SIZE", 60}, {L"INFO", 60}};
  for (int i = 0; i < 3; ++i) {
    LVCOLUMNW c{};
    c.mask = LVCF_TEXT | LVCF_WIDTH;
    c.pszText = const_cast<wchar_t*>(columns[i].first);
    c.cx = columns[i].second;
    SendMessageW(table, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&c));
  }
  hideFromEverything();
  programFolder_ = win32::programFolder();
  windowsFolder_ = win32::windowsFolder();
  userName_ = win32::userName();
  loadDetectionTable();
  // The boxes must be checked before startWatching reads them; otherwise the filter would be zero
  // and no watch would start.
  checkInitialBoxes();
  // Starting a watch waits for the watcher while dispatching messages; a
  // close request seen meanwhile is kept until the start is complete.
  starting_ = true;
  startWatching();
  // A 1 ms one-shot timer hides the window again once the dialog has been shown; onTimer kills it
  // on its first tick.
  SetTimer(w, kTimerHide, 1, nullptr);
  SetTimer(w, kTimerCheckFiles, kCheckFilesMs, nullptr);
  startStartupWatchers();
  startAnswerWatch();
  starting_ = false;
  // Posted rather than handled at once, so the close runs after WM_INITDIALOG returns and with
  // starting_ already false.
  if (closeAfterStart_) PostMessageW(w, WM_CLOSE, 0, 0);
  return TRUE;
}

bool AgentWindow::takeSingleInstance() {
  mutex_.reset(CreateMutexW(nullptr, TRUE, text::widen(kAgentMutexName).c_str()));
  // The mutex name counts as taken only when it was new. The handle stays in mutex_ for the
  // window's life, so the name stays claimed as long as the window exists.
  return mutex_ && GetLastError() != ERROR_ALREADY_EXISTS;
}

// Off-screen, no size, no task-bar button, hidden: the window never shows.
void AgentWindow::hideFromEverything() {
  HWND w = window();
  // Position -1,-1 with zero size keeps the window off screen even when something shows it.
  SetWindowPos(w, nullptr, -1, -1, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
  SetWindowTextW(w, text::widen(kAgentWindowTitle).c_str());
  const LONG_PTR ex = GetWindowLongPtrW(w, GWL_EXSTYLE);
  // A tool window without WS_EX_APPWINDOW gets no task-bar button.
  SetWindowLongPtrW(w, GWL_EXSTYLE, (ex & ~WS_EX_APPWINDOW) | WS_EX_TOOLWINDOW);
  ShowWindow(w, SW_HIDE);
}

void AgentWindow::loadDetectionTable() {
  scan::ItemPathContext context = scan::currentItemPathContext();
  context.userName = userName_;
  context.windowsFolder = windowsFolder_;
  // The database lives only inside this lambda, so its memory is freed as soon as the table is
  // built.
  DetectionTable table = [&] {
    // The database's text and its index go as soon as the table is made.
    win32::Win32FileSystem files;
    const scan::DefinitionDatabase db =
        scan::DefinitionDatabase::load(files, programFolder_ + scan::kDatabaseFileName);
    return agent::loadDetectionTable(db, context);
  }();
  // The window's private bases are bound here as references, so the detection can reach these
  // services without access to the rest of the window.
  AlertPoster& poster = *this;
  FileSizes& sizes = *this;
  AgentLog& log = *this;
  detection_.emplace(std::move(table), channel_, trust_, poster, sizes, log);
  detection_->setOwnProgram(programFolder_ + "torvane.exe");
  detection_->setHistory(&history_);
  showDetectionTable();
}

// The list holds no rows of its own (it is a virtual list that nobody sees):
// it asks the table for a text when one is read.
void AgentWindow::showDetectionTable() {
  HWND list = GetDlgItem(window(), IDC_DETECTION_TABLE);
  // The item count alone makes the rows exist. LVSICF_NOINVALIDATEALL avoids repainting a list
  // that is never shown.
  SendMessageW(list, LVM_SETITEMCOUNT, detection_->table().size(), LVSICF_NOINVALIDATEALL);
}

INT_PTR AgentWindow::onDetectionTableText(WPARAM, LPARAM lParam) {
  auto& info = *reinterpret_cast<NMLVDISPINFOW*>(lParam);
  // Only text requests with a usable buffer are answered; anything else is left as it came.
  if (info.hdr.code != LVN_GETDISPINFOW || !(info.item.mask & LVIF_TEXT) || !info.item.pszText ||
      info.item.cchTextMax <= 0)
    return 0;
  // The buffer is cleared first, so every later early return hands back an empty string.
  info.item.pszText[0] = L'\0';
  // Rows outside the table and columns outside 0 to 2 are ignored.
  if (!detection_ || info.item.iItem < 0 || static_cast<size_t>(info.item.iItem) >= detection_->table().size() ||
      info.item.iSubItem < 0 || info.item.iSubItem > 2)
    return 0;
  const DetectionRowView row = detection_->table().row(static_cast<size_t>(info.item.iItem));
  const std::string_view texts[] = {row.path, row.size, row.name};  // "DB", "SIZE", "INFO"
  const std::wstring wide = text::widen(texts[info.item.iSubItem]);
  // The text is cut to the buffer minus its terminator. With cchTextMax 5 and "abcdefg", "abcd" is
  // copied and then terminated.
  const size_t length = std::min(wide.size(), static_cast<size_t>(info.item.cchTextMax) - 1);
  wide.copy(info.item.pszText, length);
  info.item.pszText[length] = L'\0';
  return 0;
}

void AgentWindow::checkInitialBoxes() {
  // The attributes box is not in this list, so its bit stays out of the first filter.
  for (int id : {IDC_FILE_NAME, IDC_DIR_NAME, IDC_SIZE_BOX, IDC_LAST_ACCESS, IDC_CREATION,
                 IDC_LAST_WRITE, IDC_SECURITY, IDC_WATCH_SUBDIRS})
    CheckDlgButton(window(), id, BST_CHECKED);
}

unsigned long AgentWindow::notifyFilterFromBoxes() const {
  unsigned long filter = 0;
  // Each checked box ORs in its bit; with no box checked the filter is 0.
  for (const FilterBox& box : kFilterBoxes)
    if (IsDlgButtonChecked(window(), box.id) == BST_CHECKED) filter |= box.bit;
  return filter;
}

void AgentWindow::startWatching() {
  const unsigned long filter = notifyFilterFromBoxes();
  // A zero filter means no watch at all, and any earlier watch is left untouched.
  if (filter == 0) return;
  // Any existing watch on the directory is removed before the new watch is placed.
  if (watcher_.isWatching(kWatchedDirectory)) watcher_.unwatchDirectory(kWatchedDirectory);
  const bool subdirectories = IsDlgButtonChecked(window(), IDC_WATCH_SUBDIRS) == BST_CHECKED;
  AgentLog& log = *this;
  HWND w = window();
  // The lister is created only once. Its callback posts kWmListed, so what it finds is taken on
  // the window thread.
  if (!lister_) lister_.emplace(files_, [w] { PostMessageW(w, kWmListed, 0, 0); });
  // Each watch gets a new handler, and changeHandler_ points at the newest one.
  auto handler = std::make_shared<AgentChangeHandler>(
      *detection_, log, nowAsFileTime, [this] { runOverdueTimedWork(); },
      FolderAccess{&files_, systemFileTime, &*lister_});
  changeHandler_ = handler;
  // A nonzero error is only logged. The handler still looks for the listed paths below.
  if (const long error = watcher_.watchDirectory(kWatchedDirectory, filter, handler, subdirectories))
    logLine("Watch error " + std::to_string(error) + ": " + kWatchedDirectory);
  // Listed files that were there before the watch began.
  handler->lookForListedPaths();
}

void AgentWindow::startStartupWatchers() {
  HWND w = window();
  // The number of changes travels in wParam.
  auto changed = [w](unsigned count) { PostMessageW(w, kWmStartupChanged, count, 100); };
  auto ended = [w] { PostMessageW(w, kWmStartupWatchEnded, 0, 0); };
  // All three watchers share the report queue and the two callbacks. Only their root and key path
  // differ.
  userRunWatcher_.emplace(HKEY_CURRENT_USER, kStartupKeyPath, reports_, changed, ended);
  userRunWatcher_->start();
  machineRunWatcher_.emplace(HKEY_LOCAL_MACHINE, kStartupKeyPath, reports_, changed, ended);
  machineRunWatcher_->start();
  machineRun32Watcher_.emplace(HKEY_LOCAL_MACHINE, kStartupKeyPath32, reports_, changed, ended);
  machineRun32Watcher_->start();
}

void AgentWindow::startAnswerWatch() {
  HWND w = window();
  answerWatch_.emplace(HKEY_LOCAL_MACHINE, keys::kConfidence,
                       [w] { PostMessageW(w, kWmChannelChanged, 0, 0); });
  answerWatch_->start();
}

void AgentWindow::stopWatching() {
  answerWatch_.reset();
  userRunWatcher_.reset();  // each signals its thread and joins it
  machineRunWatcher_.reset();
  machineRun32Watcher_.reset();
  // The directory watch stops before the lister is destroyed, because the handler holds a pointer
  // to the lister.
  watcher_.unwatchAll();
  lister_.reset();  // stops its thread; nothing it finds is taken any more
}

// --- messages ---

// Ending takes a while (the watches stop while messages keep flowing), so a
// second close request arriving meanwhile must not start a second ending.
INT_PTR AgentWindow::onCancel(WPARAM, LPARAM) {
  // During start-up the close is only remembered; onInitDialog posts it again once start-up ends.
  if (starting_) {
    closeAfterStart_ = true;
    return TRUE;
  }
  // A later request during the ending does nothing, so DestroyWindow runs once.
  if (closing_) return TRUE;
  closing_ = true;
  DestroyWindow(window());
  return TRUE;
}

INT_PTR AgentWindow::onClose(WPARAM, LPARAM) { return onCancel(0, 0); }

INT_PTR AgentWindow::onDestroy(WPARAM, LPARAM) {
  HWND w = window();
  KillTimer(w, kTimerHide);
  KillTimer(w, kTimerCheckFiles);
  // The delivery timer may not exist at this point; killing a timer that is not set does no harm.
  KillTimer(w, kTimerDeliver);
  // The watches end first: a notice delivered while they stop must not set
  // "agent_file_check" again after the flags are cleared.
  stopWatching();
  // The flags are cleared only after stopWatching, per the comment above, so no late notice can
  // set them again.
  channel_.clearPendingFlags();
  closed_ = true;
  // Ends the message loop of the thread that created the window.
  PostQuitMessage(0);
  return 0;
}

INT_PTR AgentWindow::onTimer(WPARAM id, LPARAM) {
  // Ticks that arrive before the detection exists are left to default handling.
  if (!detection_) return FALSE;
  switch (id) {
    case kTimerHide:
      ShowWindow(window(), SW_HIDE);
      // The hide timer is one-shot.
      KillTimer(window(), kTimerHide);
      break;
    case kTimerCheckFiles:
      checkFiles();
      break;
    case kTimerDeliver:
      deliverFindings();
      break;
    default:
      return FALSE;
  }
  return 0;
}

void AgentWindow::checkFiles() {
  // The time is recorded before the work starts. If the handler calls runOverdueTimedWork during
  // this check, it sees a fresh time and does not start another check.
  lastCheck_ = GetTickCount64();
  // A report whose message was lost waits no longer than a check period.
  takeStartupReports();
  takeListed();
  if (changeHandler_) changeHandler_->searchAfterBurst();
  detection_->checkPendingFiles();
  deliverFindings();
}

void AgentWindow::takeStartupReports() {
  // Events reach the detection in the order the watcher threads pushed them.
  for (const StartupEvent& event : reports_.takeAll()) detection_->onStartupEvent(event);
}

// One turn of what the lister found; another message comes for the rest.
void AgentWindow::takeListed() {
  // Nothing is taken once closing has begun, and no new kWmListed message is posted then.
  if (!changeHandler_ || closing_) return;
  const ULONGLONG began = GetTickCount64();
  bool more = true;
  while (more && GetTickCount64() - began < kListedTurnMs) more = changeHandler_->takeListed(kListedPortion);
  if (more) PostMessageW(window(), kWmListed, 0, 0);
}

INT_PTR AgentWindow::onListed(WPARAM, LPARAM) {
  if (detection_) takeListed();
  return 0;
}

void AgentWindow::runOverdueTimedWork() {
  const ULONGLONG now = GetTickCount64();
  // Called from the change handler while a burst keeps WM_TIMER from arriving. If the last check
  // was 600 ms ago, a full check runs. If it was 100 ms ago, findings are queued and 20 ms have
  // passed since the last delivery, only a delivery runs.
  if (now - lastCheck_ >= kCheckFilesMs)
    checkFiles();
  else if (detection_->queuedFindings() > 0 && now - lastDelivery_ >= kDeliverPollMs)
    deliverFindings();
}

// Raises the next finding when the last one was answered; polls quickly
// while findings wait.
void AgentWindow::deliverFindings() {
  lastDelivery_ = GetTickCount64();
  // While a finding waits for its answer, the 20 ms timer is set again, which replaces any earlier
  // one. Once nothing waits, the timer is killed.
  if (detection_->deliverNextFinding())
    SetTimer(window(), kTimerDeliver, kDeliverPollMs, nullptr);
  else
    KillTimer(window(), kTimerDeliver);
}

INT_PTR AgentWindow::onStartupChanged(WPARAM, LPARAM) {
  if (!detection_) return 0;
  takeStartupReports();
  deliverFindings();
  return 0;
}

// An ending watcher needs no action here.
INT_PTR AgentWindow::onStartupWatchEnded(WPARAM, LPARAM) { return 0; }

INT_PTR AgentWindow::onChannelChanged(WPARAM, LPARAM) {
  // Deliveries start only when findings are queued and the window is not closing.
  if (detection_ && !closing_ && detection_->queuedFindings() > 0) deliverFindings();
  return 0;
}

INT_PTR AgentWindow::onTrustReset(WPARAM, LPARAM) {
  if (detection_) detection_->resetTrustVerdict();
  // Returns 1 rather than 0, which is what the sender receives.
  return 1;
}

INT_PTR AgentWindow::onPaint(WPARAM, LPARAM) {
  HWND w = window();
  // The icon is drawn by hand only while the window is minimized.
  if (!IsIconic(w)) return FALSE;  // default painting
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(w, &ps);
  SendMessageW(w, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  RECT r;
  GetClientRect(w, &r);
  // Centers the icon in the client area; the +1 rounds odd differences up.
  DrawIcon(dc, (r.right - GetSystemMetrics(SM_CXICON) + 1) / 2,
           (r.bottom - GetSystemMetrics(SM_CYICON) + 1) / 2, icon_);
  EndPaint(w, &ps);
  return 0;
}

INT_PTR AgentWindow::onQueryDragIcon(WPARAM, LPARAM) { return reinterpret_cast<INT_PTR>(icon_); }

// --- services for the detection ---

void AgentWindow::post(intptr_t target, unsigned message) {
  // The target is a window handle that was passed around as an integer.
  PostMessageW(reinterpret_cast<HWND>(target), message, 0, 0);
}

std::optional<uint64_t> AgentWindow::sizeOf(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  // An unreadable file gives no size. Otherwise the two 32-bit halves are joined into one size.
  if (!GetFileAttributesExW(text::widen(path).c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  return (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::string AgentWindow::longPath(const std::string& path) {
  const std::wstring wide = text::widen(path);
  // Called without a buffer, GetLongPathNameW returns the size needed including the terminator. A
  // result of 0 means failure, and the path is kept as given.
  const DWORD needed = GetLongPathNameW(wide.c_str(), nullptr, 0);
  if (needed == 0) return path;
  std::wstring out(needed, L'\0');
  const DWORD got = GetLongPathNameW(wide.c_str(), out.data(), needed);
  // A result no smaller than the buffer means the needed size changed between the two calls; the
  // original path is returned then.
  if (got == 0 || got >= needed) return path;
  out.resize(got);
  return text::narrow(out);
}

void AgentWindow::logLine(const std::string& line) {
  // Logging before the window or its list exists, or after they are gone, writes nothing.
  HWND list = window() ? GetDlgItem(window(), IDC_LOG) : nullptr;
  if (!list || !IsWindow(list)) return;
  const std::wstring wide = text::widen(line);
  SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
  // The total counts wide characters, which are the units the limits use.
  logChars_ += wide.size();
  // Passing either the line limit or the character limit starts a trim.
  if (SendMessageW(list, LB_GETCOUNT, 0, 0) > kMaxLogLines || logChars_ > kMaxLogChars) trimLog(list);
}

// Keeps the newer half of the lines (by count and by characters) and fills
// the list with them again: a cost of one line per line logged, whatever the
// length of the list.
void AgentWindow::trimLog(HWND list) {
  const ULONGLONG began = GetTickCount64();
  const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
  std::vector<std::wstring> kept;
  size_t chars = 0;
  // The loop walks back from the newest line until half the line limit or half the character limit
  // would be passed. With the header's limits, at most 50000 lines of at most 8 Mi characters are
  // kept.
  for (LRESULT i = count - 1; i >= 0 && kept.size() < kMaxLogLines / 2; --i) {
    const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, i, 0);
    // A negative length is an error from the list and stops the walk, as does running out of the
    // character budget.
    if (length < 0 || chars + static_cast<size_t>(length) > kMaxLogChars / 2) break;
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    chars += text.size();
    kept.push_back(std::move(text));
  }
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  // Room for the kept lines at once, not a little more per line.
  SendMessageW(list, LB_INITSTORAGE, kept.size(), (chars + kept.size()) * sizeof(wchar_t));
  // The lines were gathered newest first, so adding them in reverse restores their original order.
  for (auto it = kept.rbegin(); it != kept.rend(); ++it)
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(it->c_str()));
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  logChars_ = chars;
  // This line is logged after logChars_ is reset, so it counts toward the new total. The list is
  // now at most half full, so this line cannot start another trim.
  logLine("Log trimmed to its newest " + std::to_string(kept.size()) + " lines in " +
          std::to_string(GetTickCount64() - began) + " ms");
}

}  // namespace agent
