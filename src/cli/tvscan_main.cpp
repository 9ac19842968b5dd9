// tvscan: the scan engine and the remedy on the console.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli/console.h"
#include "cli/console_line.h"
#include "cli/removal_refusal.h"
#include "cli/scan_arguments.h"
#include "common/file_io.h"
#include "common/progress_throttle.h"
#include "common/text.h"
#include "history/history_format.h"
#include "history/history_log.h"
#include "history/win32/history_location.h"
#include "platform/win32/system_folders.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_processes.h"
#include "platform/win32/win32_registry.h"
#include "history/history_log.h"
#include "history/win32/history_location.h"
#include "quarantine/win32/machine_quarantine.h"
#include "scan/definition_tables.h"
#include "scan/digest_index.h"
#include "scan/win32/item_path_win32.h"
#include "scan/remedy.h"
#include "scan/scan_engine.h"
#include "scan/scan_texts.h"
#include "scan/scan_type_choice.h"
#include "settings/key_layout.h"

namespace {

constexpr int kFound = 1;
constexpr int kError = 2;
constexpr int kNotRemoved = 3;
constexpr uint32_t kProgressIntervalMs = 50;

WorkFlags g_flags;

// Ctrl+C and Ctrl+Break stop the scan as the Stop button does; the scan
// then ends as usual and reports what it found.
BOOL WINAPI onConsoleControl(DWORD type) {
  if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT) return FALSE;
  g_flags.stopRequest = 1;
  g_flags.busy = 0;
  return TRUE;
}

void writeOut(FILE* stream, const std::string& utf8) {
  std::fwrite(utf8.data(), 1, utf8.size(), stream);
}

// A closing message on one line: its paragraphs joined by " | ".
std::string oneLine(const std::string& message) {
  std::string line;
  for (const std::string& part : text::split(message, '\n')) {
    const std::string piece = text::trim(part);
    if (piece.empty()) continue;
    if (!line.empty()) line += " | ";
    line += piece;
  }
  return line;
}

// One progress line that rewrites itself on a console, at a bounded rate.
class ProgressLine {
 public:
  explicit ProgressLine(bool enabled) {
    console_ = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    enabled_ = enabled && GetConsoleMode(console_, &mode);
  }

  void set(scan::ScanLabel label, const std::string& text) {
    if (!enabled_) return;
    if (label == scan::ScanLabel::Progress) phase_ = text;
    else if (label == scan::ScanLabel::Count) count_ = text;
    else if (label == scan::ScanLabel::CurrentItem) item_ = text;
    else return;
    throttle_.update(0, "");
  }

  void clear() {
    if (!enabled_ || shownColumns_ == 0) return;
    std::string blank(static_cast<size_t>(shownColumns_) + 2, ' ');
    blank.front() = blank.back() = '\r';
    write(blank);
    shownColumns_ = 0;
  }

 private:
  void show() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    int width = 80;
    if (GetConsoleScreenBufferInfo(console_, &info)) width = info.srWindow.Right - info.srWindow.Left + 1;
    const std::string line = cli::fitColumns(phase_ + " | " + count_ + " | " + item_, width - 1);
    const int columns = cli::displayColumns(line);
    write("\r" + line + std::string(std::max(0, shownColumns_ - columns), ' '));
    shownColumns_ = columns;
  }
  void write(const std::string& utf8) {
    const std::wstring wide = text::widen(utf8);
    DWORD written = 0;
    WriteConsoleW(console_, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
  }

  HANDLE console_;
  bool enabled_ = false;
  std::string phase_, count_, item_;
  int shownColumns_ = 0;
  ProgressThrottle throttle_{kProgressIntervalMs, [this](int, const std::string&) { show(); }};
};

class ConsoleScanObserver final : public scan::ScanObserver {
 public:
  explicit ConsoleScanObserver(ProgressLine& progress) : progress_(progress) {}
  void setLabel(scan::ScanLabel label, const std::string& text) override { progress_.set(label, text); }
  void showCurrentItem(bool) override {}
  void clearResults() override {}
  void insertResult(const scan::ResultRow& row) override {
    progress_.clear();
    writeOut(stdout, row.name + "\t" + row.location + "\t" + row.type + "\t" + row.kind + "\n");
    std::fflush(stdout);
  }
  void showMessage(const std::string&, scan::MessageIcon) override {}
  // The console removes only what --remedy asks for; "AutoRemedy" is the window's option.
  void startRemedy() override {}

 private:
  ProgressLine& progress_;
};

class ConsoleRemedyObserver final : public scan::RemedyObserver {
 public:
  void removeRow(size_t) override {}
  void uncheckRow(size_t) override {}
  void setLabel(scan::ScanLabel, const std::string&) override {}
  void showMessage(const std::string& text) override { message = text; }
  std::string message;
};

int fail(const std::string& message) {
  writeOut(stderr, "tvscan: " + message + "\n");
  return kError;
}

std::string fullPath(const std::string& path) {
  const std::wstring wide = text::widen(path);
  const DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::wstring out(n, L'\0');
  const DWORD got = GetFullPathNameW(wide.c_str(), n, out.data(), nullptr);
  if (got == 0 || got >= n) return path;
  out.resize(got);
  return text::narrow(out);
}

std::string historyPath(const cli::ScanArguments& args) {
  return args.historyDatabase ? fullPath(*args.historyDatabase) : history::historyDatabasePath();
}

// --history: every event, newest first, as lines or as a CSV file.
int showHistory(const cli::ScanArguments& args) {
  history::HistoryLog log(historyPath(args));
  if (!log.openNote().empty()) writeOut(stderr, "tvscan: history: " + log.openNote() + "\n");
  std::vector<history::HistoryEvent> events;
  std::string why;
  if (!log.newest(SIZE_MAX, &events, 0, &why)) return fail("the history cannot be read: " + why);
  if (args.csv) {
    const std::string csvPath = fullPath(*args.csv);
    if (!fileio::writeWholeFile(csvPath, history::csvDocument(events)))
      return fail(csvPath + ": cannot be written");
    return 0;
  }
  for (const history::HistoryEvent& event : events) writeOut(stdout, history::consoleLine(event) + "\n");
  return 0;
}

// Why a file or folder the remedy left is still there: the error of opening
// it for deletion, and its read-only attribute.
cli::Refusal pathRefusal(const std::string& path, uint32_t* error) {
  const std::wstring wide = text::widen(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  const bool readOnly = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
                        !(attributes & FILE_ATTRIBUTE_DIRECTORY);
  win32::unique_file opened(CreateFileW(wide.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  *error = opened ? 0 : GetLastError();
  return cli::refusalOf(*error, readOnly);
}

// Why a registry value or key the remedy left is still there: the error of
// opening its key for writing.
cli::Refusal registryRefusal(platform::Registry& registry, const scan::ResultRow& row, uint32_t* error) {
  *error = 0;
  const std::optional<platform::RootKey> root = settings::parseRootName(row.root);
  platform::KeyHandle key = platform::kNoKey;
  if (root) *error = static_cast<uint32_t>(registry.openKey(*root, row.keyPath, platform::RegistryAccess::Full, &key));
  if (key != platform::kNoKey) registry.closeKey(key);
  return cli::refusalOf(*error, false);
}

// One line per finding the remedy left, with the reason. True when Windows
// refused access to any of them.
bool reportNotRemoved(platform::Registry& registry, const std::vector<scan::ResultRow>& rows) {
  bool noRights = false;
  for (const scan::ResultRow& row : rows) {
    uint32_t error = 0;
    const cli::Refusal refusal =
        row.filePath.empty() ? registryRefusal(registry, row, &error) : pathRefusal(row.filePath, &error);
    noRights = noRights || refusal == cli::Refusal::NoRights;
    writeOut(stderr, "tvscan: not removed: " + row.location + " (" + cli::refusalText(refusal, error) + ")\n");
  }
  return noRights;
}

bool isFolder(const std::string& path) {
  win32::Win32FileSystem files;
  const auto attributes = files.attributes(path);
  return attributes && (*attributes & platform::kAttributeDirectory);
}

// The quarantine commands: exit 0 done, 1 refused, 2 unknown item.
int runQuarantineCommand(const cli::ScanArguments& args, quarantine::Quarantine& kept,
                         history::HistoryRecorder& history) {
  using Command = cli::ScanArguments::Quarantine;
  if (args.quarantine == Command::List) {
    for (const quarantine::QuarantineRecord& r : kept.list())
      writeOut(stdout, r.id + "\t" + quarantine::localTimeText(r.time) + "\t" + r.name + "\t" +
                           r.location + "\t" + std::string(quarantine::kindText(r.kind)) + "\n");
    return 0;
  }
  const std::string& id = *args.quarantineId;
  const std::optional<quarantine::QuarantineRecord> item = kept.find(id);
  if (!item) return fail(id + ": no such quarantined item");
  const auto recordDone = [&](std::string_view event, const std::string& outcome) {
    history.record(history::makeEvent(event, item->name, item->location, outcome));
  };
  if (args.quarantine == Command::Delete) {
    if (!kept.remove(id)) return fail(id + ": no such quarantined item");
    recordDone(history::kQuarantineDelete, "영구 삭제함");
    return 0;
  }
  std::string reason;
  switch (kept.restore(id, &reason)) {
    case quarantine::RestoreOutcome::Restored:
      recordDone(history::kQuarantineRestore, "복원함");
      return 0;
    case quarantine::RestoreOutcome::Refused:
      recordDone(history::kQuarantineRestore, reason);
      writeOut(stderr, "tvscan: " + reason + "\n");
      return 1;
    case quarantine::RestoreOutcome::Unknown: break;
  }
  return fail(id + ": no such quarantined item");
}

}  // namespace

int main(int argc, char** argv) {
  cli::useUtf8Console();
  std::string error;
  const auto args = cli::parseScanArguments(cli::programArguments(argc, argv), &error);
  if (!args) {
    writeOut(stderr, "tvscan: " + error + "\n\n" + cli::kScanUsage);
    return kError;
  }
  if (args->help) {
    writeOut(stdout, cli::kScanUsage);
    return 0;
  }
  if (args->history) return showHistory(*args);

  // The history never stops the scan: an event it cannot take is noted and lost.
  history::HistoryLog historyLog(historyPath(*args));
  if (!historyLog.openNote().empty()) writeOut(stderr, "tvscan: history: " + historyLog.openNote() + "\n");
  historyLog.setLossHandler([](const std::string& why) {
    writeOut(stderr, "tvscan: history: event not recorded: " + why + "\n");
  });
  history::ProgramHistory recorder(historyLog, history::kProgramConsole);

  win32::Win32Registry registry;
  settings::RegistryStore store(registry);
  win32::MachineQuarantine quarantine;
  quarantine.startUp(store);
  if (args->quarantine != cli::ScanArguments::Quarantine::None)
    return runQuarantineCommand(*args, quarantine.get(), recorder);

  // Ctrl+C stops whatever runs, from the table loads on.
  SetConsoleCtrlHandler(onConsoleControl, TRUE);
  std::optional<std::string> top;
  if (args->path) top = fullPath(*args->path);
  const bool topMissing = top && !isFolder(*top);

  win32::Win32FileSystem files;
  win32::Win32Processes processes;
  scan::ScanEngine engine({files, processes, store, &recorder}, g_flags);
  const bool scanPathChecked =
      store.readString(keys::kRoot, keys::kMain, keys::value::kScanPath, keys::kDefault) == keys::kOn;
  // The full scan's folders are listed while the database is read: the walk
  // is the longest part of the scan, and it no longer waits for the parse.
  if (args->full && !topMissing) engine.startListing(top ? *top : engine.storedTopFolder(scanPathChecked));

  const std::string databasePath =
      args->database ? fullPath(*args->database) : win32::programFolder() + scan::kDatabaseFileName;
  bool found = false;
  win32::Win32FileSystem databaseFiles;
  scan::DefinitionDatabase database = scan::DefinitionDatabase::load(databaseFiles, databasePath, &found);
  if (!found) return fail(databasePath + ": the database cannot be read");
  if (topMissing) return fail(*top + ": no such folder");

  scan::ScanSetup setup;
  setup.pathContext = scan::currentItemPathContext();
  // Only the full scan reads the digest table. It and its index are built on
  // a thread of their own while the processes and the database are scanned.
  scan::DigestTable digestTable;
  std::optional<scan::DigestIndex> digestIndex;
  std::thread digestLoader;
  if (args->full) {
    digestLoader = std::thread([&] {
      digestTable = scan::loadDigestDefinitions(database, &g_flags);
      digestIndex.emplace(digestTable);
    });
    setup.awaitDigestIndex = [&]() -> const scan::DigestIndex* {
      digestLoader.join();
      return &*digestIndex;
    };
  }
  const auto processTable = scan::loadProcessDefinitions(database, setup.pathContext, &g_flags);
  setup.database = &database;
  setup.processTable = &processTable;
  setup.digestTable = &digestTable;
  setup.fullScan = args->full;
  setup.readAhead = true;
  setup.digestWorkers = args->threads;
  setup.topFolder = top;
  setup.scanPathChecked = scanPathChecked;
  const DWORD started = GetTickCount();
  std::string elapsed;
  setup.elapsedText = [&] {
    elapsed = scan::texts::elapsedText((GetTickCount() - started) / 1000);
    return elapsed;
  };

  SYSTEMTIME now;
  GetLocalTime(&now);
  if (!scan::recordScanStart(store, {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond}))
    writeOut(stderr, "tvscan: the scan date could not be stored under HKEY_LOCAL_MACHINE (run tvscan as "
                     "administrator to keep it); the scan goes on\n");
  ProgressLine progress(!args->quiet);
  ConsoleScanObserver observer(progress);
  engine.run(setup, observer);
  if (digestLoader.joinable()) digestLoader.join();  // a scan that never reached its full phase
  progress.clear();

  std::vector<scan::ResultRow> rows = engine.results();
  const bool foundSomething = !rows.empty();
  writeOut(stderr, oneLine(scan::texts::scanFinished(rows.size(), elapsed)) + "\n");
  if (args->remedy && !rows.empty()) {
    const quarantine::ProtectedItems protectedItems = win32::machineProtectedItems();
    scan::Remedy remedy(
        {files, processes, store, win32::systemFolder(), quarantine.get(), protectedItems, &recorder});
    ConsoleRemedyObserver remedyObserver;
    remedy.run(rows, database.countText(), remedyObserver);
    const bool noRights = reportNotRemoved(registry, rows);
    writeOut(stderr, oneLine(remedyObserver.message) + "\n");
    if (noRights) writeOut(stderr, "tvscan: Windows refused access: run tvscan as administrator to remove the rest\n");
    if (!rows.empty()) return kNotRemoved;
  }
  // Ends here without destroying the database and the tables row by row on
  // the way out (100,000 digest rows: tens of thousands of frees): every
  // thread is joined, and std::exit flushes the output; the system takes the
  // memory back at once.
  std::exit(foundSomething ? kFound : 0);
}
