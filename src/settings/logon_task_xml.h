// The start-with-Windows task as the Task Scheduler's own task definition
// text (schema version 1.2, Windows 7 and later): at the logon of any user,
// run as that user (the group BUILTIN\Users) with the highest rights the user
// has, the command "<program>" boot, in the program's folder, for as long as
// it runs, also on battery.
#pragma once

#include <string>
#include <string_view>

namespace settings {

inline constexpr const char* kLogonTaskArguments = "boot";

// The definition for `programPath` (the full path of torvane.exe), UTF-8.
std::string logonTaskXml(std::string_view programPath);

// `text` with the five XML specials written as entities.
std::string escapeXml(std::string_view text);

}  // namespace settings
