/*
 * Runs the optimisation page's junk search and its delete, each on its own worker thread, and
 * keeps rows_ in step with result list 1032. The workers never change the list themselves.
 * SearchReports and DeleteReports turn their reports into closures posted on the context's queue,
 * and there insertRow and removeRow change rows_ and the list on the window's thread. Before the
 * search worker starts, the window thread loads the filter, clears rows_ and the list, and adds
 * the usage-trace rows. Each worker flushes the queue before it shows its closing message box.
 */
#include "tools/win32/optimisation_page.h"

#include "shell/command_table.h"
#include "common/progress_throttle.h"
#include "platform/win32/win32_file_system.h"
#include "quarantine/win32/machine_quarantine.h"
#include "ui/shell.h"

namespace tools {
namespace {

namespace cmd = shell::command;

// Dialog control ids that this page passes to context_.list and context_.setText.
constexpr int kResultList = 1032;
constexpr int kHeading = 1033;
constexpr int kItemCaption = 1034;
// Interval in milliseconds handed to the search's ProgressThrottle for its label updates.
constexpr uint32_t kLabelIntervalMs = 50;

// Column order of a junk row in list 1032: location, name, the other text, then kind.
std::vector<std::string> columnsOf(const JunkRow& row) {
  return {row.location, row.name, row.other, row.kind};
}

}  // namespace

// The search's reports, made on its worker; what they post names the page.
class OptimisationPage::SearchReports final : public JunkObserver {
 public:
  // The throttle's callback runs on the search worker, which is where update and flush are called.
  // It copies id and text into a closure and posts it, so setText runs on the window's thread.
  explicit SearchReports(OptimisationPage& page)
      : page_(page), throttle_(kLabelIntervalMs, [this](int id, const std::string& text) {
          shell::WindowContext& context = page_.context_;
          context.queue->post([&context, id, text] { context.setText(id, text); });
        }) {}

  void insertRow(const JunkRow& row) override {
    // Flushing first posts any label text still held back, ahead of the row that came after it.
    throttle_.flush();
    // The row is copied into the closure, so the window thread works on its own copy of it.
    page_.context_.queue->post([page = &page_, row] { page->insertRow(row); });
  }
  void setLabel(JunkLabel label, const std::string& text) override {
    throttle_.update(static_cast<int>(label), text);
  }
  // Called once the search has returned, to post the last label text the throttle may still hold.
  void finish() { throttle_.flush(); }

 private:
  OptimisationPage& page_;
  ProgressThrottle throttle_;
};

class OptimisationPage::DeleteReports final : public JunkDeleteObserver {
 public:
  explicit DeleteReports(OptimisationPage& page) : page_(page) {}
  // The index is the row's place at the time the delete reports it. removeRow ignores an index
  // past the end of rows_.
  void removeRow(size_t index) override {
    page_.context_.queue->post([page = &page_, index] { page->removeRow(index); });
  }

 private:
  OptimisationPage& page_;
};

OptimisationPage::~OptimisationPage() = default;

// Commands from the main window. Any id this page does not handle is ignored.
void OptimisationPage::onCommand(int id) {
  switch (id) {
    case cmd::kToolsTweak: showTweakPage(); break;
    case cmd::kSearch: startOptimisationSearch(); break;
    case cmd::kDelete: deleteOptimisationItems(); break;
    default: break;
  }
}

void OptimisationPage::showTweakPage() { context_.showPage(shell::Page::Optimisation); }

void OptimisationPage::onEnter() {
  // "검색위치 : 대기상태" as the heading and its value label read together:
  // the value label, where the search shows its path, sits inside the heading.
  context_.setText(kHeading, "검색위치 : ");
  context_.setText(static_cast<int>(JunkLabel::CurrentPath), "대기상태");
  context_.setText(kItemCaption, "검사항목 : ");
  // While a search runs, the name label shows the search's current item, so it is left alone.
  if (!searchWorker_.running()) context_.setText(static_cast<int>(JunkLabel::CurrentName), "대기상태");
}

// Refused while either worker runs, so rows_, the list and filter_ have one writer at a time.
void OptimisationPage::startOptimisationSearch() {
  if (searchWorker_.running() || deleteWorker_.running()) return;
  // The filter is read again from the program folder on every search, so entries that runDelete
  // appended also take part.
  FilterFile(context_.programFolder).load(filter_);
  context_.setText(static_cast<int>(JunkLabel::Count), countLabel(0));
  // Clears any stop request before the worker reads context_.flags.
  context_.flags.stopRequest = 0;
  rows_.clear();
  context_.list(kResultList).deleteAllRows();
  // The usage-trace rows are read from the registry on the window thread before the worker exists.
  // Each one goes to the top of the list, and the count label is updated after each.
  for (const JunkRow& row : usageTraceRows(context_.store->registry())) {
    insertRow(row);
    context_.setText(static_cast<int>(JunkLabel::Count), countLabel(rows_.size()));
  }
  JunkSearchSetup setup;
  setup.systemFolder = context_.systemFolder;
  setup.windowsFolder = context_.windowsFolder;
  setup.neverOffered = win32::foldersNeverCleaned();
  setup.switches = readJunkSwitches(*context_.store);
  setup.filter = &filter_;
  // rowsBefore tells the search how many usage-trace rows the list already holds.
  setup.rowsBefore = rows_.size();
  // Busy from here on, so no page change slips in before the worker runs.
  context_.flags.busy = 1;
  // If the worker cannot start, busy is cleared again and the program closes.
  if (!searchWorker_.start([this, setup] { runSearch(setup); })) {
    context_.flags.busy = 0;
    context_.closeProgram();
  }
}

// Runs on the search worker, with its own file system object and the shared flags. The count that
// search.run returns picks the message box icon: exclamation when any rows were found, information
// for zero.
void OptimisationPage::runSearch(JunkSearchSetup setup) {
  win32::Win32FileSystem files;
  JunkSearch search(files, context_.flags);
  SearchReports reports(*this);
  const size_t rows = search.run(setup, reports);
  reports.finish();
  context_.queue->flush();
  ui::messageBox(context_.window, searchDoneMessage(rows), ui::applicationCaption(),
                 MB_OK | (rows > 0 ? MB_ICONEXCLAMATION : MB_ICONINFORMATION));
}

void OptimisationPage::deleteOptimisationItems() {
  // The search still fills the list: deleting now would change it from two threads.
  if (searchWorker_.running() || deleteWorker_.running() || rows_.empty()) return;
  // The check states live in the list, not in rows_, so they are copied onto a private copy of the
  // rows index for index. This works because rows_ and list 1032 keep the same order.
  std::vector<JunkRow> rows = rows_;
  ui::CheckListView& list = context_.list(kResultList);
  for (size_t i = 0; i < rows.size(); ++i) rows[i].checked = list.checked(static_cast<int>(i));
  // The copy moves into the worker. rows_ itself changes only through the removeRow closures that
  // are posted to the window thread.
  if (!deleteWorker_.start([this, rows = std::move(rows)]() mutable { runDelete(std::move(rows)); }))
    context_.closeProgram();
}

// Runs on the delete worker. Paths that failed to delete are appended to the filter file and to
// filter_, and the count label is posted with rows.size() as it stands after the delete.
void OptimisationPage::runDelete(std::vector<JunkRow> rows) {
  win32::Win32FileSystem files;
  DeleteReports reports(*this);
  std::vector<std::string> failed;
  deleteCheckedRows(rows, {files, *context_.store}, reports, &failed);
  FilterFile(context_.programFolder).append(failed, filter_);
  shell::WindowContext& context = context_;
  context.queue->post([&context, remaining = rows.size()] {
    context.setText(static_cast<int>(JunkLabel::Count), countLabel(remaining));
  });
  context_.queue->flush();
  ui::messageBox(context_.window, kDeleteDoneMessage, ui::applicationCaption(), MB_OK);
}

// True only if both workers end within ms each. The delete worker is not waited for when the
// search worker times out, and a full wait can take up to twice ms.
bool OptimisationPage::waitForWorkers(uint32_t ms) const {
  return searchWorker_.wait(ms) && deleteWorker_.wait(ms);
}

// Newest first: the row goes to the front of rows_ and, checked, to row 0 of the list, so indexes
// in both stay equal.
void OptimisationPage::insertRow(const JunkRow& row) {
  rows_.insert(rows_.begin(), row);
  context_.list(kResultList).insertRow(0, columnsOf(row), true);
}

// An index at or past the end of rows_ is ignored. Otherwise the same index leaves both rows_ and
// the list.
void OptimisationPage::removeRow(size_t index) {
  if (index >= rows_.size()) return;
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(index));
  context_.list(kResultList).deleteRow(static_cast<int>(index));
}

}  // namespace tools
