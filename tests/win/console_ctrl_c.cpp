// Presses Ctrl+C on a console program as a user would: the program runs on
// a console of this helper's own, in its process group, with its standard
// output read through a pipe and copied to ours. At the first whole line
// of output the console's processes get CTRL_C_EVENT (this helper ignores
// it); the helper then waits for the program and ends with its exit code.
//
//   tv_console_ctrl_c PROGRAM [ARGS...]
//
// Exit 125 when the program could not be started, ended before writing a
// line, or the event could not be sent; each says why on standard error.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

constexpr int kHelperFailed = 125;

int helperFailed(const char* what) {
  std::fprintf(stderr, "tv_console_ctrl_c: %s (error %lu)\n", what, GetLastError());
  return kHelperFailed;
}

// Our own command line without its first word: the program and its
// arguments, quoted as the caller quoted them.
std::wstring programCommandLine() {
  const wchar_t* line = GetCommandLineW();
  if (*line == L'"') {
    ++line;
    while (*line && *line != L'"') ++line;
    if (*line) ++line;
  } else {
    while (*line && *line != L' ' && *line != L'\t') ++line;
  }
  while (*line == L' ' || *line == L'\t') ++line;
  return line;
}

}  // namespace

int main() {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  HANDLE errors = GetStdHandle(STD_ERROR_HANDLE);
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  // Wine gives a program started from a Unix shell no console that events
  // can be sent on: a console of our own, which the program shares.
  FreeConsole();
  if (!AllocConsole()) return helperFailed("no console could be made");

  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherited, 0)) return helperFailed("no pipe");
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = writeEnd;
  startup.hStdError = errors;
  std::wstring command = programCommandLine();
  PROCESS_INFORMATION program{};
  // Not a process group of its own: such a group starts with Ctrl+C ignored.
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &program))
    return helperFailed("the program could not be started");
  CloseHandle(writeEnd);
  // Only now: a program inherits the choice to ignore Ctrl+C.
  SetConsoleCtrlHandler(nullptr, TRUE);

  bool sent = false;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    DWORD written = 0;
    WriteFile(output, buffer, got, &written, nullptr);
    if (!sent && std::string(buffer, got).find('\n') != std::string::npos) {
      if (!GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) return helperFailed("Ctrl+C could not be sent");
      std::fprintf(stderr, "tv_console_ctrl_c: Ctrl+C sent\n");
      sent = true;
    }
  }
  WaitForSingleObject(program.hProcess, INFINITE);
  DWORD exitCode = 0;
  GetExitCodeProcess(program.hProcess, &exitCode);
  if (!sent) return helperFailed("the program ended without writing a line");
  return static_cast<int>(exitCode);
}
