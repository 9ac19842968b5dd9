#include "ui/common_controls.h"

#include <windows.h>
#include <commctrl.h>
#include <delayimp.h>

namespace ui {
namespace {

// The resource number of the manifest that asks for version 6
// (ISOLATIONAWARE_MANIFEST_RESOURCE_ID in the resource script).
constexpr WORD kVersionSixManifest = 2;

// The context of the module's second manifest, made once for the process;
// INVALID_HANDLE_VALUE when there is none.
HANDLE versionSixContext() {
  static const HANDLE context = [] {
    ACTCTXW request{};
    request.cbSize = sizeof request;
    request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID | ACTCTX_FLAG_HMODULE_VALID;
    request.hModule = GetModuleHandleW(nullptr);
    request.lpResourceName = MAKEINTRESOURCEW(kVersionSixManifest);
    return CreateActCtxW(&request);
  }();
  return context;
}

// A program that loads the DLL on its first call (torvane.exe) loads it in
// the version 6 context whichever thread calls first, and whether or not
// that thread activated it: loaded outside it, Windows would map version 5,
// and every later call would go there.
HMODULE loadInVersionSixContext() {
  const HANDLE context = versionSixContext();
  ULONG_PTR cookie = 0;
  const bool activated = context != INVALID_HANDLE_VALUE && ActivateActCtx(context, &cookie);
  HMODULE module = LoadLibraryW(L"comctl32.dll");
  if (activated) DeactivateActCtx(0, cookie);
  return module;
}

FARPROC WINAPI delayLoadHook(unsigned notification, PDelayLoadInfo info) {
  if (notification != dliNotePreLoadLibrary || lstrcmpiA(info->szDll, "comctl32.dll") != 0) return nullptr;
  return reinterpret_cast<FARPROC>(loadInVersionSixContext());
}

}  // namespace

bool useCommonControls() {
  thread_local bool active = false;
  if (!active) {
    const HANDLE context = versionSixContext();
    ULONG_PTR cookie = 0;
    // Left active for the rest of the thread's life.
    active = context != INVALID_HANDLE_VALUE && ActivateActCtx(context, &cookie);
  }
  static const bool registered = [] {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    return InitCommonControlsEx(&controls) != FALSE;
  }();
  (void)registered;
  return active;
}

}  // namespace ui

// The delay-load helper asks this hook before it loads a DLL.
PfnDliHook __pfnDliNotifyHook2 = ui::delayLoadHook;
