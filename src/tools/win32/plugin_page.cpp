/*
 * Fills list 1051 with the browser add-ons that collectAddons finds through the native and the
 * 32-bit registry view, and acts on them. Each row goes to row 0 of the list and to the front of
 * rows_, so an index names the same add-on in both. Delete switches off each checked add-on and
 * drops its row. Recovery asks first, turns add-ons back on through recoverAddons and then refills
 * the page.
 */
#include "tools/win32/plugin_page.h"

#include "shell/command_table.h"
#include "shell/window_texts.h"
#include "tools/junk_search.h"
#include "tools/startup_list.h"
#include "tools/win32/list_rows.h"
#include "ui/shell.h"

namespace tools {
namespace {

namespace cmd = shell::command;

constexpr int kList = 1051;
constexpr int kHeading = 1033;
constexpr int kRecover = 1054;

}  // namespace

void PluginPage::onCommand(int id) {
  switch (id) {
    case cmd::kToolsPlugins: showPluginPage(); break;
    case cmd::kDelete:
      // Delete and the recover id reach other pages too, so this page acts on them only while it
      // is the one shown.
      if (context_.currentPage() == shell::Page::Plugins) deletePlugins();
      break;
    case kRecover:
      if (context_.currentPage() == shell::Page::Plugins) recoverPlugins();
      break;
    default: break;
  }
}

void PluginPage::showPluginPage() {
  // If the page cannot be shown, the list and rows_ are left as they were.
  if (!context_.showPage(shell::Page::Plugins)) return;
  ui::CheckListView& list = context_.list(kList);
  list.deleteAllRows();
  setColumnWidths(list.window(), {600, 0, 0});
  rows_.clear();
  for (AddonRow& row : collectAddons({&native_, &view32_})) {
    list.insertRow(0, {row.name, row.classId, ""}, false);
    rows_.insert(rows_.begin(), std::move(row));
  }
  context_.setText(kHeading, addonStatusLine(rows_.size()));
}

void PluginPage::deletePlugins() {
  ui::CheckListView& list = context_.list(kList);
  size_t handled = 0;
  // i moves on only past an unchecked row: after an erase the next row slides into i and is
  // checked there. For example, with rows 0 and 1 both checked, row 0 goes, the old row 1 becomes
  // row 0 and goes too.
  for (size_t i = 0; i < rows_.size();) {
    if (!list.checked(static_cast<int>(i))) {
      ++i;
      continue;
    }
    switchOffAddon(*context_.store, rows_[i].classId);
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(i));
    list.deleteRow(static_cast<int>(i));
    ++handled;
  }
  context_.setText(kHeading, addonStatusLine(rows_.size()));
  // With nothing checked, the message asks for a selection instead.
  ui::messageBox(context_.window, handled > 0 ? kDeleteDoneMessage : kSelectItemMessage,
                 ui::applicationCaption(), MB_OK);
}

void PluginPage::recoverPlugins() {
  if (ui::messageBox(context_.window, kRecoverQuestion, shell::kProductCaption,
                     MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  recoverAddons(*context_.store);
  showPluginPage();
  ui::messageBox(context_.window, kRecoverDone, shell::kProductCaption, MB_OK | MB_ICONINFORMATION);
}

}  // namespace tools
