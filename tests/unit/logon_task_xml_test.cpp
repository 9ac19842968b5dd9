/*
 * Checks the task-scheduler XML built from a program path. It must hold the logon trigger, the
 * group, the run level, the command, the arguments, the working folder and the limits, and any
 * character XML treats specially in the path must come out escaped.
 */
#include "settings/logon_task_xml.h"

#include <gtest/gtest.h>

namespace {

// Substring search used by every check, so each expectation pins one fragment, with its exact
// whitespace, rather than the whole document.
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// What decides whether Windows starts the program at logon, elevated, and
// keeps it running.
TEST(LogonTaskXml, StartsTheProgramWithBootAtAnyLogonWithTheHighestRights) {
  const std::string xml = settings::logonTaskXml("C:\\Program Files\\Torvane\\torvane.exe");
  for (const char* part : {
           "<LogonTrigger>\n      <Enabled>true</Enabled>\n    </LogonTrigger>",
           "<GroupId>S-1-5-32-545</GroupId>",
           "<RunLevel>HighestAvailable</RunLevel>",
           "<Command>C:\\Program Files\\Torvane\\torvane.exe</Command>",
           "<Arguments>boot</Arguments>",
           "<WorkingDirectory>C:\\Program Files\\Torvane</WorkingDirectory>",
           "<ExecutionTimeLimit>PT0S</ExecutionTimeLimit>",
           "<DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>",
       })
    EXPECT_TRUE(contains(xml, part)) << part;
  // The trigger carries no single account, so no UserId element may appear anywhere in the text.
  EXPECT_FALSE(contains(xml, "<UserId>")) << "no one user: any user's logon";
}

// A folder name may hold characters XML gives a meaning to.
TEST(LogonTaskXml, PathIsEscaped) {
  // The path mixes &, angle brackets, apostrophes and Hangul; only the XML-special characters
  // change. The working folder is the path up to its last backslash, escaped the same way.
  const std::string xml = settings::logonTaskXml("C:\\A & <B>\\토르베인 'x'\\torvane.exe");
  EXPECT_TRUE(contains(xml, "<Command>C:\\A &amp; &lt;B&gt;\\토르베인 &apos;x&apos;\\torvane.exe</Command>"));
  EXPECT_TRUE(contains(xml, "<WorkingDirectory>C:\\A &amp; &lt;B&gt;\\토르베인 &apos;x&apos;</WorkingDirectory>"));
}

}  // namespace
