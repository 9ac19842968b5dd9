// torvane.exe: the main window, run modally until the program ends.
#include <windows.h>

#include <string>

#include "app/win32/main_window.h"
#include "common/text.h"
#include "platform/win32/win32_registry.h"
#include "quarantine/win32/machine_quarantine.h"

namespace {

// The arguments after the program name, leading blanks removed.
std::string argumentsOf(const wchar_t* commandLine) {
  while (*commandLine == L' ' || *commandLine == L'\t') ++commandLine;
  return text::narrow(commandLine);
}

// How long the end of the program waits for workers that still run (a scan
// stops at its next step); what still runs then ends with the process.
constexpr uint32_t kWorkerExitWaitMs = 3000;

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, wchar_t* commandLine, int) {
  {
    app::MainWindow window(argumentsOf(commandLine));
    // Work a killed run left half done is finished or rolled back, and old
    // items leave the quarantine, before anything uses it: every command
    // waits for this, which follows the window's first paint.
    window.setStartUpWork([] {
      win32::Win32Registry registry;
      settings::RegistryStore store(registry);
      win32::MachineQuarantine().startUp(store);
    });
    window.run();
    if (!window.waitForWorkers(kWorkerExitWaitMs)) ExitProcess(0);
  }
  return 0;
}
