// Version 6 of the common controls in a program that, as torvane.exe, does
// not ask for it in its own manifest and loads the DLL on its first call.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "ui/common_controls.h"

namespace {

// Whether a "Button" made now on this thread is the version 6 one.
bool makesVersionSixButtons() {
  ACTCTX_SECTION_KEYED_DATA found{};
  found.cbSize = sizeof found;
  return FindActCtxSectionStringW(0, nullptr, ACTIVATION_CONTEXT_SECTION_WINDOW_CLASS_REDIRECTION, L"Button",
                                  &found) != FALSE;
}

std::wstring loadedCommonControls() {
  HMODULE module = GetModuleHandleW(L"comctl32.dll");
  wchar_t path[MAX_PATH] = L"";
  if (module) GetModuleFileNameW(module, path, MAX_PATH);
  return path;
}

// One test, in this order: the first call into the DLL must be this
// process's first, and it comes from a thread that never asked.
TEST(CommonControls, LoadedAsVersionSixByAnyThreadAndMadeByThoseThatAsk) {
  ASSERT_EQ(loadedCommonControls(), L"") << "nothing has called the DLL yet";
  std::thread([] {
    EXPECT_FALSE(makesVersionSixButtons()) << "the program's own manifest does not ask for it";
    InitCommonControls();
  }).join();
  const std::wstring loaded = loadedCommonControls();
  EXPECT_NE(loaded.find(L"common-controls"), std::wstring::npos) << loaded;

  std::thread([] {
    EXPECT_TRUE(ui::useCommonControls());
    EXPECT_TRUE(makesVersionSixButtons());
    EXPECT_TRUE(ui::useCommonControls()) << "asking again";
    std::thread([] { EXPECT_TRUE(makesVersionSixButtons()) << "a thread it starts"; }).join();
  }).join();
  EXPECT_FALSE(makesVersionSixButtons()) << "only the threads that asked";
}

}  // namespace
