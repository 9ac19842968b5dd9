// The "start with Windows" logon task in the Task Scheduler (its COM
// interface, ITaskService), described by logonTaskXml. Windows does not start
// a program that asks for administrator rights from a Run value, so the
// program starts from this task instead.
//
// Every call opens the scheduler, does its one thing and releases it; COM is
// initialised for the call when the thread has not done so. Failures come
// back as the HRESULT (S_OK on success); nothing is thrown.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace settings {

// The task's name in the scheduler's root folder.
inline constexpr const wchar_t* kLogonTaskName = L"Torvane";

// Creates the task, or replaces one of that name, for `programPath` (the full
// path of torvane.exe).
HRESULT registerLogonTask(const std::string& programPath);

// Deletes the task; S_OK also when there was none.
HRESULT deleteLogonTask();

bool logonTaskExists();

// The task's definition as the scheduler gives it back (UTF-8), or nullopt
// when there is no task.
std::optional<std::string> registeredLogonTaskXml();

}  // namespace settings
