// Benchmark of the real agent: a burst of new files in a watched tree, some of
// them listed in the database. Prints how many new paths the agent logged,
// how many alerts reached the main window (answered at once, as the alert
// window would), whether each named a different listed file, and the time
// from a listed file's creation to its alert.
//
// usage: agent_bench WARDSEL_EXE [--full-log] [FILES] [LISTED] [PER_FOLDER] [NAME_LENGTH]
//        (Windows paths; long names fill the watch's buffer sooner; with
//        --full-log the agent's log list is filled to its limit before the
//        burst, as after a long time running)
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <thread>
#include <set>
#include <string>

#include "common/file_io.h"
#include "common/text.h"
#include "scan/database_writer.h"
#include "settings/key_layout.h"
#include "support/main_window_stand_in.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using testing_support::AgentProcess;
using testing_support::MainWindowStandIn;

std::wstring w(const std::string& s) { return text::widen(s); }

bool createFile(const std::string& path) {
  HANDLE f = CreateFileW(w(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  WriteFile(f, "MZ", 2, &written, nullptr);
  CloseHandle(f);
  return true;
}

std::string tempFolder() {
  wchar_t buffer[MAX_PATH];
  GetTempPathW(MAX_PATH, buffer);
  return text::narrow(buffer) + "tv_agent_bench_" + std::to_string(GetCurrentProcessId()) + "\\";
}

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::wstring lineOf(HWND log, LRESULT i) {
  const LRESULT length = SendMessageW(log, LB_GETTEXTLEN, i, 0);
  if (length < 0 || length >= 4096) return {};
  std::wstring line(static_cast<size_t>(length) + 1, L'\0');
  SendMessageW(log, LB_GETTEXT, i, reinterpret_cast<LPARAM>(line.data()));
  line.resize(static_cast<size_t>(length));
  return line;
}

// The last `lines` lines of the log (the log drops its older half when full,
// so counting lines does not tell what was logged).
std::vector<std::wstring> tailOf(HWND log, LRESULT lines) {
  const LRESULT count = SendMessageW(log, LB_GETCOUNT, 0, 0);
  std::vector<std::wstring> tail;
  for (LRESULT i = std::max<LRESULT>(0, count - lines); i < count; ++i) tail.push_back(lineOf(log, i));
  return tail;
}

// Fills the log list to its limit with lines that are no path of the burst.
void fillLog(HWND log, int lines) {
  for (int i = 0; i < lines; ++i) {
    const std::wstring line = L"C:\\earlier\\f" + std::to_wstring(i);
    SendMessageW(log, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: agent_bench WARDSEL_EXE [--full-log] [FILES] [LISTED] [PER_FOLDER] [NAME_LENGTH]\n");
    return 2;
  }
  const bool fullLog = argc > 2 && std::string(argv[2]) == "--full-log";
  if (fullLog) {
    argv[2] = argv[1];
    ++argv;
    --argc;
  }
  const int files = argc > 2 ? std::atoi(argv[2]) : 10000;
  const int listed = argc > 3 ? std::atoi(argv[3]) : 100;
  const int perFolder = argc > 4 ? std::max(1, std::atoi(argv[4])) : 1000;
  const int nameLength = argc > 5 ? std::clamp(std::atoi(argv[5]), 0, 200) : 0;
  const std::string tree = "C:\\tv_bench_" + std::to_string(GetCurrentProcessId());
  const std::string padding(static_cast<size_t>(nameLength), 'n');
  auto pathOf = [&](int i) {
    return tree + "\\d" + std::to_string(i / perFolder) + "\\f" + std::to_string(i) + padding + ".exe";
  };
  const int step = files / listed;

  // Program folder: the agent and a database listing every step-th file.
  const std::string folder = tempFolder();
  CreateDirectoryW(w(folder).c_str(), nullptr);
  const std::string exe = folder + "Wardsel.exe";
  if (!CopyFileW(w(argv[1]).c_str(), w(exe).c_str(), FALSE)) {
    std::fprintf(stderr, "cannot copy %s\n", argv[1]);
    return 2;
  }
  scan::DatabaseContent content;
  for (int k = 0; k < listed; ++k) {
    scan::Definition d;
    d.name = "Bench.Listed" + std::to_string(k);
    d.files.push_back({pathOf(k * step), "default", scan::kind::kFile});
    content.definitions.push_back(d);
  }
  fileio::writeWholeFile(folder + scan::kDatabaseFileName, scan::writeDatabase(content));

  // Baseline: the same burst with no agent running.
  const std::string baseTree = tree + "_baseline";
  auto createBurst = [&](const std::string& root, auto&& afterEach) {
    CreateDirectoryW(w(root).c_str(), nullptr);
    for (int i = 0; i < files; ++i) {
      if (i % perFolder == 0) CreateDirectoryW(w(root + "\\d" + std::to_string(i / perFolder)).c_str(), nullptr);
      const std::string path = root + pathOf(i).substr(tree.size());
      if (!createFile(path)) std::fprintf(stderr, "cannot create %s\n", path.c_str());
      afterEach(i, path);
    }
  };
  const Clock::time_point baseStart = Clock::now();
  createBurst(baseTree, [](int, const std::string&) {});
  const Clock::duration baseline = Clock::now() - baseStart;
  for (int i = 0; i < files; ++i) DeleteFileW(w(baseTree + pathOf(i).substr(tree.size())).c_str());
  for (int f = 0; f * perFolder < files; ++f) RemoveDirectoryW(w(baseTree + "\\d" + std::to_string(f)).c_str());
  RemoveDirectoryW(w(baseTree).c_str());

  // The main program's side runs on a thread of its own that does nothing
  // but answer alerts, as the main window's thread would.
  std::optional<MainWindowStandIn> mainWindow;
  bool allAlerts = false;
  HANDLE published = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread mainThread([&] {
    mainWindow.emplace(/*answerAtOnce=*/true);
    mainWindow->store().deleteKey(keys::kRoot, keys::kConfidence, true);
    SetEvent(published);
    allAlerts = mainWindow->waitForAlerts(listed, 240s);
    mainWindow->pump(2000ms);  // anything more that would come
  });
  WaitForSingleObject(published, INFINITE);
  MainWindowStandIn& main = *mainWindow;
  AgentProcess agent;
  if (!agent.start(exe)) return 2;
  HWND window = nullptr;
  for (int i = 0; i < 500 && !window; ++i, Sleep(20)) window = agent.findWindow();
  HWND log = window ? GetDlgItem(window, 1000) : nullptr;
  // Wait until the watch of C:\ reports a new folder.
  CreateDirectoryW(w(tree).c_str(), nullptr);
  for (int i = 0; i < 500 && SendMessageW(log, LB_GETCOUNT, 0, 0) == 0; ++i) {
    RemoveDirectoryW(w(tree).c_str());
    Sleep(20);
    CreateDirectoryW(w(tree).c_str(), nullptr);
    Sleep(20);
  }
  if (SendMessageW(log, LB_GETCOUNT, 0, 0) == 0) {
    std::fprintf(stderr, "the agent does not watch\n");
    return 1;
  }
  if (fullLog) {
    const Clock::time_point fillStart = Clock::now();
    fillLog(log, 100000);
    std::printf("log filled:           %ld lines in %.0f ms\n",
                static_cast<long>(SendMessageW(log, LB_GETCOUNT, 0, 0)), ms(Clock::now() - fillStart));
  }
  const int folders = (files + perFolder - 1) / perFolder;
  const std::wstring burstPrefix = w(tree + "\\");
  // Lines of the burst in the log's tail (the agent may log a few of its own).
  const LRESULT tailLines = files + folders + 5000;
  auto burstLinesLogged = [&] {
    std::set<std::wstring> distinct;
    for (const std::wstring& line : tailOf(log, tailLines))
      if (line.rfind(burstPrefix, 0) == 0) distinct.insert(line);
    return static_cast<int>(distinct.size());
  };

  // The burst.
  std::map<std::string, Clock::time_point> createdAt;
  const Clock::time_point burstStart = Clock::now();
  createBurst(tree, [&](int i, const std::string& path) {
    if (i % step == 0) createdAt[path] = Clock::now();
  });
  const Clock::time_point burstEnd = Clock::now();
  const Clock::duration burst = burstEnd - burstStart;
  // When the agent has logged every new path of the burst. Reading the log
  // is work for the agent's window thread, so it waits for the alerts first.
  mainThread.join();
  while (burstLinesLogged() < files + folders && Clock::now() - burstEnd < 120s) Sleep(500);
  const Clock::duration caughtUp = Clock::now() - burstEnd;
  // The new files of the burst in the log, each once; lines that are no new
  // path of the burst, or a path logged twice, are shown.
  long logged = 0;
  {
    std::set<std::wstring> lines;
    std::set<std::string> newFiles, newFolders;
    for (int i = 0; i < files; ++i) newFiles.insert(pathOf(i));
    for (int f = 0; f < folders; ++f) newFolders.insert(tree + "\\d" + std::to_string(f));
    for (const std::wstring& line : tailOf(log, tailLines)) {
      const bool ours = line.rfind(burstPrefix, 0) == 0;
      if (!ours && line.rfind(L"C:\\earlier\\", 0) != 0 && line.rfind(L"C:\\", 0) != 0)
        std::printf("agent's line: %s\n", text::narrow(line).c_str());  // such as a trim of the log
      if (!ours) continue;
      if (!lines.insert(line).second)
        std::printf("log line twice: %s\n", text::narrow(line).c_str());
      else if (newFiles.count(text::narrow(line)))
        ++logged;
      else if (!newFolders.count(text::narrow(line)))
        std::printf("log line unexpected: %s\n", text::narrow(line).c_str());
    }
  }

  std::vector<double> latencies;
  std::set<std::string> named;
  int ownPayload = 0;  // the alert shows its listed file's own detection name
  for (const auto& a : main.alerts()) {
    named.insert(a.file.path);
    for (int k = 0; k < listed; ++k)
      if (a.file.path == pathOf(k * step) && a.file.object == "Bench.Listed" + std::to_string(k)) ++ownPayload;
    const auto it = createdAt.find(a.file.path);
    if (it != createdAt.end()) latencies.push_back(ms(a.at - it->second));
  }
  std::sort(latencies.begin(), latencies.end());

  PostMessageW(window, WM_CLOSE, 0, 0);
  agent.waitForExit(10s);
  for (int i = 0; i < files; ++i) DeleteFileW(w(pathOf(i)).c_str());
  for (int f = 0; f < folders; ++f) RemoveDirectoryW(w(tree + "\\d" + std::to_string(f)).c_str());
  RemoveDirectoryW(w(tree).c_str());
  DeleteFileW(w(exe).c_str());
  DeleteFileW(w(folder + scan::kDatabaseFileName).c_str());
  RemoveDirectoryW(w(folder).c_str());
  main.store().deleteKey(keys::kRoot, keys::kConfidence, true);

  std::printf("baseline, no agent:    %d files created in %.0f ms\n", files, ms(baseline));
  std::printf("files created:        %d in %.0f ms (%.2f x the baseline)\n", files, ms(burst),
              ms(burst) / ms(baseline));
  std::printf("agent caught up:      %.0f ms after the burst ended (looked at after the alerts)\n", ms(caughtUp));
  std::printf("new files logged:     %ld of %d (each logged file is checked)\n", logged, files);
  std::printf("alerts:               %zu (goal %d), different listed files named: %zu%s\n",
              main.alerts().size(), listed, named.size(), allAlerts ? "" : "  [TIMED OUT]");
  std::printf("own payload:          %d of %zu alerts\n", ownPayload, main.alerts().size());
  if (!latencies.empty())
    std::printf("creation -> alert:    median %.0f ms, worst %.0f ms\n",
                latencies[latencies.size() / 2], latencies.back());
  const bool ok = logged == files && static_cast<int>(main.alerts().size()) == listed &&
                  static_cast<int>(named.size()) == listed && ownPayload == listed;
  std::printf("%s\n", ok ? "OK" : "NOT OK");
  return ok ? 0 : 1;
}
