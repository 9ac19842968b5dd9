// memory_probe: starts one of our programs, waits until it has built its
// tables and gone idle, and prints what the system says the process holds
// (GetProcessMemoryInfo), for tools/bench/memory/run.
//
//   memory_probe agent WARDSEL_EXE
//       ready: the agent's window exists and its watch of C:\ reports a new
//       folder (the watch starts after the detection table is built).
//   memory_probe main TORVANE_EXE
//       ready: the closing message box of a quick scan posted as soon as the
//       main window shows (the scan waits for both of the window's tables);
//       the box is closed before measuring.
//
// Then, in both: idle is when the working set has moved by less than 1%
// over two seconds (at most 60 s). Prints one line
//   NAME ready_ms=… settled_ms=… working_set=… peak_working_set=… private=… [rows=…]
// (bytes; rows: the agent's detection table) and "text main …" with the
// scan's closing message. The program is closed after; for the agent,
// "closed agent ms=…" says how long it took to end after WM_CLOSE ("never":
// not within a minute, then it is ended). Exit code 0, or 2 with a message
// on stderr.
#include <windows.h>
#include <commctrl.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <string>

#include "common/text.h"
#include "shell/command_table.h"
#include "shell/window_texts.h"
#include "support/main_window_stand_in.h"
#include "support/program.h"
#include "support/remote_window.h"
#include "wardsel_resource.h"

namespace {

using testing_support::waitFor;

namespace command = shell::command;
constexpr int kMessageBoxText = 0xFFFF;  // the text of a system message box
constexpr DWORD kStartMs = 60000;
constexpr DWORD kScanMs = 30 * 60000;
constexpr DWORD kSettleStepMs = 500;
constexpr size_t kSettleSteps = 4;  // two seconds
constexpr DWORD kSettleMaxMs = 60000;
constexpr DWORD kCloseMs = 60000;

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "memory_probe: %s\n", message.c_str());
  std::fflush(stdout);
  ExitProcess(2);
}

struct Memory {
  unsigned long long workingSet = 0;
  unsigned long long peakWorkingSet = 0;
  unsigned long long privateBytes = 0;
};

Memory memoryOf(HANDLE process) {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters))
    fail("GetProcessMemoryInfo failed (error " + std::to_string(GetLastError()) + ")");
  return {counters.WorkingSetSize, counters.PeakWorkingSetSize, counters.PrivateUsage};
}

// Waits until the working set moves by less than 1% over kSettleSteps
// samples; the last sample.
Memory settled(HANDLE process) {
  std::deque<unsigned long long> recent;
  const ULONGLONG began = GetTickCount64();
  for (;;) {
    const Memory now = memoryOf(process);
    recent.push_back(now.workingSet);
    if (recent.size() > kSettleSteps) recent.pop_front();
    const auto [low, high] = std::minmax_element(recent.begin(), recent.end());
    if (recent.size() == kSettleSteps && (*high - *low) * 100 < *high) return now;
    if (GetTickCount64() - began > kSettleMaxMs) return now;
    Sleep(kSettleStepMs);
  }
}

class ProcessHandle {
 public:
  explicit ProcessHandle(DWORD id) : handle_(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, id)) {
    if (!handle_) fail("cannot open the process (error " + std::to_string(GetLastError()) + ")");
  }
  ~ProcessHandle() { CloseHandle(handle_); }
  ProcessHandle(const ProcessHandle&) = delete;
  ProcessHandle& operator=(const ProcessHandle&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

void print(const char* name, ULONGLONG readyMs, ULONGLONG settledMs, const Memory& m, const std::string& extra) {
  std::printf("%s ready_ms=%llu settled_ms=%llu working_set=%llu peak_working_set=%llu private=%llu%s\n", name,
              readyMs, settledMs, m.workingSet, m.peakWorkingSet, m.privateBytes, extra.c_str());
  std::fflush(stdout);
}

// A folder made under C:\ shows in the agent's log once its watch is up;
// made and removed again until it does.
bool agentWatches(HWND log) {
  const std::wstring folder = L"C:\\tv_memory_probe_" + std::to_wstring(GetCurrentProcessId());
  const bool seen = waitFor(
      [&] {
        CreateDirectoryW(folder.c_str(), nullptr);
        Sleep(20);
        const bool logged = SendMessageW(log, LB_GETCOUNT, 0, 0) > 0;
        RemoveDirectoryW(folder.c_str());
        return logged;
      },
      kStartMs);
  RemoveDirectoryW(folder.c_str());
  return seen;
}

int probeAgent(const std::string& exe) {
  testing_support::AgentProcess agent;
  const ULONGLONG started = GetTickCount64();
  if (!agent.start(exe)) fail("cannot start " + exe);
  HWND window = nullptr;
  if (!waitFor([&] { return (window = agent.findWindow()) != nullptr; }, kStartMs)) fail("no agent window");
  if (!agentWatches(GetDlgItem(window, IDC_LOG))) fail("the agent does not watch C:\\");
  const ULONGLONG ready = GetTickCount64() - started;
  const ProcessHandle process(agent.id());
  const Memory m = settled(process.get());
  const LRESULT rows = SendMessageW(GetDlgItem(window, IDC_DETECTION_TABLE), LVM_GETITEMCOUNT, 0, 0);
  print("agent", ready, GetTickCount64() - started, m, " rows=" + std::to_string(rows));
  // How long it takes to end (its lister may be busy looking for the table's paths).
  const ULONGLONG closing = GetTickCount64();
  PostMessageW(window, WM_CLOSE, 0, 0);
  const bool ended = agent.waitForExit(std::chrono::milliseconds(kCloseMs)) >= 0;
  std::printf("closed agent ms=%s\n", ended ? std::to_string(GetTickCount64() - closing).c_str() : "never");
  return 0;  // one that did not end is ended by ~AgentProcess
}

int probeMain(const std::string& exe) {
  testing_support::Program program;
  const ULONGLONG started = GetTickCount64();
  if (!program.start(exe, "")) fail("cannot start " + exe);
  const std::wstring title = text::widen(shell::kProductCaption);
  HWND window = nullptr;
  if (!waitFor([&] { return (window = testing_support::windowOf(program.id(), title.c_str())) && IsWindowVisible(window); },
               kStartMs))
    fail("no main window");
  PostMessageW(window, WM_COMMAND, command::kTabScan, 0);
  PostMessageW(window, WM_COMMAND, command::kScan, 0);
  HWND box = nullptr;
  if (!waitFor([&] { return (box = testing_support::findOwnedWindow(window)) != nullptr; }, kScanMs))
    fail("no closing message of the quick scan");
  const ULONGLONG ready = GetTickCount64() - started;
  wchar_t boxText[2048] = L"";
  GetDlgItemTextW(box, kMessageBoxText, boxText, static_cast<int>(std::size(boxText)));
  std::string text = text::narrow(boxText);
  std::replace(text.begin(), text.end(), '\r', ' ');
  std::replace(text.begin(), text.end(), '\n', ' ');
  std::printf("text main %s\n", text.c_str());
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
  if (!waitFor([&] { return !IsWindow(box); }, 10000)) fail("the message box did not close");
  const ProcessHandle process(program.id());
  const Memory m = settled(process.get());
  print("main", ready, GetTickCount64() - started, m, "");
  PostMessageW(window, WM_COMMAND, command::kTrayExit, 0);
  if (program.waitForExit(20000) < 0) fail("torvane.exe did not end");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: memory_probe agent WARDSEL_EXE | main TORVANE_EXE\n");
    return 2;
  }
  const std::string what = argv[1];
  if (what == "agent") return probeAgent(argv[2]);
  if (what == "main") return probeMain(argv[2]);
  std::fprintf(stderr, "memory_probe: unknown program kind %s\n", argv[1]);
  return 2;
}
