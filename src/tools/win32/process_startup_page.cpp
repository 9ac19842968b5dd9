/*
 * Drives two pages that share list 1051: the running processes and the start-up values. Showing
 * either page clears the list and refills it together with that page's own vector, inserting each
 * row at 0 so that vector and list match index for index. Commands are routed by which page is
 * current, because the Delete command reaches both pages. End and Delete act only on checked rows,
 * removing each from the vector and the list together.
 */
#include "tools/win32/process_startup_page.h"

#include "shell/command_table.h"
#include "platform/win32/win32_processes.h"
#include "tools/junk_search.h"
#include "tools/win32/list_rows.h"
#include "ui/shell.h"

namespace tools {
namespace {

namespace cmd = shell::command;

constexpr int kList = 1051;
constexpr int kHeading = 1033;
constexpr int kEndProcess = 1052;

}  // namespace

void ProcessStartupPage::onCommand(int id) {
  switch (id) {
    case cmd::kToolsProcess: showProcessPage(); break;
    case cmd::kToolsStartup: showStartupPage(); break;
    case kEndProcess:
      // End process acts only on the process page and Delete only on the start-up page; on any
      // other page they are ignored.
      if (context_.currentPage() == shell::Page::Process) endCheckedProcesses();
      break;
    case cmd::kDelete:
      if (context_.currentPage() == shell::Page::Startup) deleteStartupItems();
      break;
    default: break;
  }
}

void ProcessStartupPage::showProcessPage() {
  if (!context_.showPage(shell::Page::Process)) return;
  // The heading shows zero until fillProcessList knows the count. If reading the processes fails,
  // it stays at zero.
  context_.setText(kHeading, processStatusLine(0));
  ui::CheckListView& list = context_.list(kList);
  list.deleteAllRows();
  setColumnWidths(list.window(), {500, 0, 100});
  fillProcessList();
}

void ProcessStartupPage::fillProcessList() {
  ui::CheckListView& list = context_.list(kList);
  list.deleteAllRows();
  processes_.clear();
  win32::Win32Processes processes;
  std::vector<ProcessRow> running;
  // On failure the list and processes_ are left empty.
  if (!runningProcesses(processes, &running)) return;
  for (ProcessRow& row : running) {
    list.insertRow(0, {row.exeName, "", "실행"}, false);
    processes_.insert(processes_.begin(), std::move(row));
  }
  context_.setText(kHeading, processStatusLine(processes_.size()));
}

void ProcessStartupPage::endCheckedProcesses() {
  ui::CheckListView& list = context_.list(kList);
  win32::Win32Processes processes;
  size_t handled = 0;
  // i moves on only past an unchecked row, because an erase slides the next row into i.
  for (size_t i = 0; i < processes_.size();) {
    if (!list.checked(static_cast<int>(i))) {
      ++i;
      continue;
    }
    endProcess(processes, processes_[i]);
    processes_.erase(processes_.begin() + static_cast<std::ptrdiff_t>(i));
    list.deleteRow(static_cast<int>(i));
    ++handled;
  }
  // After any process is ended, the list is read from the system again, so it shows the processes
  // still running.
  if (handled > 0) fillProcessList();
  ui::messageBox(context_.window, "선택한 프로세스를 종료하였습니다.", ui::applicationCaption(), MB_OK);
}

void ProcessStartupPage::showStartupPage() {
  if (!context_.showPage(shell::Page::Startup)) return;
  ui::CheckListView& list = context_.list(kList);
  list.deleteAllRows();
  setColumnWidths(list.window(), {200, 400, 0});
  startup_.clear();
  // The third column shows the key text of the key each value was read from.
  for (RegistryValueRow& row : tools::startupRows(context_.store->registry())) {
    list.insertRow(0, {row.name, row.data, row.keyText}, false);
    startup_.insert(startup_.begin(), std::move(row));
  }
  context_.setText(kHeading, startupStatusLine(startup_.size()));
}

void ProcessStartupPage::deleteStartupItems() {
  ui::CheckListView& list = context_.list(kList);
  size_t handled = 0;
  for (size_t i = 0; i < startup_.size();) {
    if (!list.checked(static_cast<int>(i))) {
      ++i;
      continue;
    }
    deleteStartupRow(*context_.store, startup_[i]);
    startup_.erase(startup_.begin() + static_cast<std::ptrdiff_t>(i));
    list.deleteRow(static_cast<int>(i));
    ++handled;
  }
  // The heading count follows the rows that are left.
  context_.setText(kHeading, startupStatusLine(startup_.size()));
  ui::messageBox(context_.window, handled > 0 ? kDeleteDoneMessage : kSelectItemMessage,
                 ui::applicationCaption(), MB_OK);
}

}  // namespace tools
