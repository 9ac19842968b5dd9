/*
 * Builds the Task Scheduler definition text of the logon task for one program path. It joins a
 * fixed template with the escaped path, the fixed arguments and the path's folder. `escapeXml`
 * writes the five XML specials as entities, and `folderOf` cuts the path at its last backslash.
 * The text is returned as UTF-8; the registering code widens it to UTF-16 before handing it to the
 * scheduler, which matches the encoding named in the declaration.
 */
#include "settings/logon_task_xml.h"

namespace settings {
namespace {

std::string folderOf(std::string_view programPath) {
  // For example, "C:\App\torvane.exe" gives "C:\App" and "C:\x.exe" gives "C:". A path with no
  // backslash gives an empty folder, and so an empty WorkingDirectory element.
  const size_t slash = programPath.find_last_of('\\');
  return std::string(slash == std::string_view::npos ? std::string_view() : programPath.substr(0, slash));
}

}  // namespace

std::string escapeXml(std::string_view text) {
  std::string escaped;
  // This reserves only the unescaped size; each entity grows the string past it.
  escaped.reserve(text.size());
  // The text is escaped byte by byte. Bytes of multibyte UTF-8 characters are all 0x80 or above,
  // never match a special, and pass through unchanged. For example, "a&b" becomes "a&amp;b".
  for (const char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      case '\'': escaped += "&apos;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

// The path and its folder are escaped because a path may hold '&' or an apostrophe. The arguments
// are the fixed "boot" and need no escaping. IgnoreNew means a logon while an instance of the task
// still runs starts no second one.
std::string logonTaskXml(std::string_view programPath) {
  // S-1-5-32-545 is BUILTIN\Users under every Windows language. The default
  // time limit (three days) would end the program; the default priority (7)
  // would run it below normal.
  return "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
         "<Task version=\"1.2\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">\n"
         "  <RegistrationInfo>\n"
         "    <Author>Torvane</Author>\n"
         "    <Description>Torvane AntiVirus: 윈도우 실행시 자동실행</Description>\n"
         "  </RegistrationInfo>\n"
         "  <Triggers>\n"
         "    <LogonTrigger>\n"
         "      <Enabled>true</Enabled>\n"
         "    </LogonTrigger>\n"
         "  </Triggers>\n"
         "  <Principals>\n"
         "    <Principal id=\"Author\">\n"
         "      <GroupId>S-1-5-32-545</GroupId>\n"
         "      <RunLevel>HighestAvailable</RunLevel>\n"
         "    </Principal>\n"
         "  </Principals>\n"
         "  <Settings>\n"
         "    <MultipleInstancesPolicy>IgnoreNew</MultipleInstancesPolicy>\n"
         "    <DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>\n"
         "    <StopIfGoingOnBatteries>false</StopIfGoingOnBatteries>\n"
         "    <ExecutionTimeLimit>PT0S</ExecutionTimeLimit>\n"
         "    <Priority>4</Priority>\n"
         "  </Settings>\n"
         "  <Actions Context=\"Author\">\n"
         "    <Exec>\n"
         "      <Command>" + escapeXml(programPath) + "</Command>\n"
         "      <Arguments>" + std::string(kLogonTaskArguments) + "</Arguments>\n"
         "      <WorkingDirectory>" + escapeXml(folderOf(programPath)) + "</WorkingDirectory>\n"
         "    </Exec>\n"
         "  </Actions>\n"
         "</Task>\n";
}

}  // namespace settings
