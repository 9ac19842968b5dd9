/*
 * Adapts settings::Options to the main window. Commands routed to the Options owner go to
 * options_, and Options acts back through this page's OptionActions overrides to tick boxes, start
 * or stop the agent, switch the logon task and open dialogs. Other subsystems are reached only
 * through the hooks.
 */
#include "settings/win32/options_page.h"

#include <windows.h>

#include "settings/win32/agent_control.h"
#include "settings/win32/logon_task.h"
#include "settings/win32/scan_location_dialog.h"
#include "settings/win32/start_with_windows.h"

namespace settings {
namespace {

constexpr uint32_t kAgentStopWaitMs = 3000;
constexpr int kHeading = 1033;
constexpr const char* kHeadingText = "아래 선택하고자 하는 항목을 클릭하시면 환경설정 값이 바로 적용됩니다.";

// An empty hook is skipped, so a subsystem that supplies none turns that action into nothing.
void run(const std::function<void()>& hook) {
  if (hook) hook();
}

}  // namespace

// context_ and hooks_ are declared before options_, so both are set by the time options_ receives
// *this as its OptionActions.
OptionsPage::OptionsPage(shell::WindowContext& context, OptionHooks hooks)
    : context_(context), hooks_(std::move(hooks)), options_(*context.store, *this) {}

void OptionsPage::onCommand(int id) {
  // Only the two tray ids go to onTrayCommand; every other id that reaches the page is taken as a
  // box click.
  if (id == kTrayRealTime || id == kTrayAutoRun) options_.onTrayCommand(id);
  else options_.onBoxClicked(id);
}

void OptionsPage::onEnter() { context_.setText(kHeading, kHeadingText); }

void OptionsPage::setBox(int boxId, bool checked) {
  SendDlgItemMessageW(context_.window, boxId, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void OptionsPage::startupUpdateCheck() { run(hooks_.startupUpdateCheck); }
void OptionsPage::startAgent() { settings::startAgent(context_.programFolder); }
void OptionsPage::stopAgent() { settings::stopAgent(kAgentStopWaitMs); }

void OptionsPage::load() {
  // Runs before options_.load, so an older Run value has already become the logon task when the
  // options load.
  replaceOldRunEntry(*context_.store, runningProgramPath());
  options_.load();
}

// Both directions also remove an old Run value, and the returned HRESULT is dropped.
void OptionsPage::writeStartupEntry() { switchStartWithWindows(*context_.store, true, runningProgramPath()); }
void OptionsPage::deleteStartupEntry() { switchStartWithWindows(*context_.store, false, runningProgramPath()); }
bool OptionsPage::startupEntryExists() { return logonTaskExists(); }

void OptionsPage::openScanLocationDialog() {
  ScanLocationDialog dialog(*context_.store);
  dialog.run(context_.window);
}

void OptionsPage::openFileTypeDialog() { run(hooks_.openFileTypeDialog); }
void OptionsPage::startNoticePoll() { run(hooks_.startNoticePoll); }
void OptionsPage::stopNoticePoll() { run(hooks_.stopNoticePoll); }

}  // namespace settings
