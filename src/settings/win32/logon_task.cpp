/*
 * Registers, deletes and inspects the start-with-Windows task in the Task Scheduler's root folder
 * through its COM interface. Each public call sets up COM for its own length with `ComScope`, then
 * opens the root folder with `openRootFolder`: it creates the service, connects with empty
 * arguments and gets "\". The call then acts on the task named `kLogonTaskName`. Failures come
 * back as HRESULTs, or as false or nullopt.
 */
#include "settings/win32/logon_task.h"

#include <oleauto.h>
#include <taskschd.h>
#include <wrl/client.h>

#include "common/text.h"
#include "settings/logon_task_xml.h"

namespace settings {
namespace {

using Microsoft::WRL::ComPtr;

// COM for the length of one call, when the thread has not set it up itself.
class ComScope {
 public:
  // S_FALSE (COM already set up in this model) counts as success and is balanced by
  // `CoUninitialize`. RPC_E_CHANGED_MODE fails and leaves the thread's own setup untouched.
  ComScope() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComScope() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  HRESULT result_;
};

class Bstr {
 public:
  // A failed allocation leaves a null BSTR, and `SysFreeString` on null does nothing.
  explicit Bstr(const std::wstring& text) : value_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
  ~Bstr() { SysFreeString(value_); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  // The conversion lets a temporary `Bstr` be passed straight to a COM call; it lives until the
  // end of that full expression.
  operator BSTR() const { return value_; }

 private:
  BSTR value_;
};

// Empty variants tell `Connect` to use the local computer and the caller's own account.
VARIANT emptyVariant() {
  VARIANT value;
  VariantInit(&value);
  return value;
}

HRESULT openRootFolder(ComPtr<ITaskFolder>& folder) {
  ComPtr<ITaskService> service;
  HRESULT hr = CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskService,
                                reinterpret_cast<void**>(service.GetAddressOf()));
  if (FAILED(hr)) return hr;
  const VARIANT none = emptyVariant();
  if (FAILED(hr = service->Connect(none, none, none, none))) return hr;
  return service->GetFolder(Bstr(L"\\"), folder.GetAddressOf());
}

HRESULT openTask(ComPtr<IRegisteredTask>& task) {
  ComPtr<ITaskFolder> folder;
  const HRESULT hr = openRootFolder(folder);
  if (FAILED(hr)) return hr;
  return folder->GetTask(Bstr(kLogonTaskName), task.GetAddressOf());
}

// Only "not found" results count as missing, so `deleteLogonTask` succeeds when the task is
// already gone, and any other failure is still returned.
bool isMissing(HRESULT hr) {
  return hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) || hr == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
}

}  // namespace

HRESULT registerLogonTask(const std::string& programPath) {
  ComScope com;
  ComPtr<ITaskFolder> folder;
  const HRESULT hr = openRootFolder(folder);
  if (FAILED(hr)) return hr;
  // The principal of the definition is a group: the task runs as whoever of
  // it logs on, and no password is stored.
  const VARIANT none = emptyVariant();
  ComPtr<IRegisteredTask> registered;
  // TASK_CREATE_OR_UPDATE replaces a task of the same name, so registering again after the program
  // moves rewrites the path. TASK_LOGON_GROUP matches the group principal in the definition, and
  // the user and password stay empty.
  return folder->RegisterTask(Bstr(kLogonTaskName), Bstr(text::widen(logonTaskXml(programPath))),
                              TASK_CREATE_OR_UPDATE, none, none, TASK_LOGON_GROUP, none, registered.GetAddressOf());
}

HRESULT deleteLogonTask() {
  ComScope com;
  ComPtr<ITaskFolder> folder;
  HRESULT hr = openRootFolder(folder);
  if (FAILED(hr)) return hr;
  hr = folder->DeleteTask(Bstr(kLogonTaskName), 0);
  return isMissing(hr) ? S_OK : hr;
}

bool logonTaskExists() {
  ComScope com;
  ComPtr<IRegisteredTask> task;
  // Any failure, whether the task is missing or COM or the service fails, reads as the task not
  // existing.
  return SUCCEEDED(openTask(task));
}

std::optional<std::string> registeredLogonTaskXml() {
  ComScope com;
  ComPtr<IRegisteredTask> task;
  BSTR xml = nullptr;
  if (FAILED(openTask(task)) || FAILED(task->get_Xml(&xml))) return std::nullopt;
  // A null BSTR gives an empty text. The BSTR is freed only after its characters are copied.
  std::string text = xml ? text::narrow(std::wstring_view(xml, SysStringLen(xml))) : std::string();
  SysFreeString(xml);
  return text;
}

}  // namespace settings
