#include "support/agent_watch.h"

#include <cstdio>
#include <filesystem>

#include "common/text.h"

namespace testing_support {
namespace {

std::wstring w(const std::string& s) { return text::widen(s); }

// How many of the newest log lines are looked at: the line waited for is
// among the last few, and each read is a message to the agent's process.
constexpr LRESULT kNewestLines = 200;

}  // namespace

AgentWatch::AgentWatch(HWND agentWindow, std::function<void()> pump)
    : log_(GetDlgItem(agentWindow, 1000)), pump_(std::move(pump)) {}

bool AgentWatch::waitForLogLine(const std::string& line, std::chrono::milliseconds timeout) const {
  const auto end = std::chrono::steady_clock::now() + timeout;
  do {
    const LRESULT count = SendMessageW(log_, LB_GETCOUNT, 0, 0);
    for (LRESULT i = count - 1; i >= 0 && i >= count - kNewestLines; --i) {
      std::wstring text(static_cast<size_t>(SendMessageW(log_, LB_GETTEXTLEN, i, 0)) + 1, L'\0');
      SendMessageW(log_, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()));
      if (text::narrow(text.c_str()) == line) return true;
    }
    pump_();
  } while (std::chrono::steady_clock::now() < end);
  return false;
}

bool AgentWatch::makeWatchedFolder(const std::string& folder, std::vector<std::string>& setAside) const {
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (!CreateDirectoryW(w(folder).c_str(), nullptr)) return false;
    if (watchReportsChangesIn(folder)) return true;
    const std::string aside = folder + ".unwatched" + std::to_string(attempt);
    if (!MoveFileW(w(folder).c_str(), w(aside).c_str())) return false;
    std::printf("the watch reports nothing inside %s: set aside, made again\n", folder.c_str());
    setAside.push_back(aside);
  }
  return false;
}

// A probe file is logged by the watch or by the walk of its new folder; its
// new name after a rename only by the watch. (A probe folder would leave a
// record of its own: the server keeps a renamed folder under its old name.)
bool AgentWatch::watchReportsChangesIn(const std::string& folder) const {
  const std::string probe = folder + "\\tv_watch_probe", renamed = probe + ".renamed";
  HANDLE f = CreateFileW(w(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  CloseHandle(f);
  using namespace std::chrono_literals;
  const bool reported = waitForLogLine(probe, 10s) && MoveFileW(w(probe).c_str(), w(renamed).c_str()) &&
                        waitForLogLine(renamed, 5s);
  DeleteFileW(w(probe).c_str());
  DeleteFileW(w(renamed).c_str());
  return reported;
}

bool AgentWatch::removeTreeWhileWatched(const std::string& tree, const std::string& marker) const {
  std::error_code ignored;
  std::filesystem::remove_all(std::filesystem::path(w(tree)), ignored);
  using namespace std::chrono_literals;
  return CreateDirectoryW(w(marker).c_str(), nullptr) && waitForLogLine(marker, 10s);
}

}  // namespace testing_support
