// The start-with-Windows logon task against the real Task Scheduler
// interface. Wine 8 accepts the definition and keeps the task with its
// settings, but keeps neither its trigger, nor its principal (run level,
// group), nor its command: those are checked in the definition text
// (logon_task_xml_test) and only a real Windows shows them registered.
#include <gtest/gtest.h>

#include "settings/win32/logon_task.h"

namespace settings {
namespace {

// A path with blanks, Korean letters and an XML special, as "Program Files" and users give.
const std::string kProgram = "C:\\Program Files\\토르베인 & Torvane\\torvane.exe";

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class LogonTaskTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(deleteLogonTask(), S_OK); }
  void TearDown() override { deleteLogonTask(); }
};

TEST_F(LogonTaskTest, RegisteredTaskIsKeptWithItsSettings) {
  ASSERT_EQ(registerLogonTask(kProgram), S_OK);
  EXPECT_TRUE(logonTaskExists());
  const std::optional<std::string> xml = registeredLogonTaskXml();
  ASSERT_TRUE(xml.has_value());
  EXPECT_TRUE(contains(*xml, "<ExecutionTimeLimit>PT0S</ExecutionTimeLimit>")) << *xml;
  EXPECT_TRUE(contains(*xml, "<Priority>4</Priority>")) << *xml;
  EXPECT_TRUE(contains(*xml, "<DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>")) << *xml;
}

TEST_F(LogonTaskTest, RegisteringAgainReplacesTheTask) {
  ASSERT_EQ(registerLogonTask("C:\\Old\\torvane.exe"), S_OK);
  EXPECT_EQ(registerLogonTask(kProgram), S_OK);
  EXPECT_TRUE(logonTaskExists());
}

TEST_F(LogonTaskTest, DeleteRemovesTheTaskAndSucceedsWhenThereIsNone) {
  ASSERT_EQ(registerLogonTask(kProgram), S_OK);
  EXPECT_EQ(deleteLogonTask(), S_OK);
  EXPECT_FALSE(logonTaskExists());
  EXPECT_FALSE(registeredLogonTaskXml().has_value());
  EXPECT_EQ(deleteLogonTask(), S_OK);
}

}  // namespace
}  // namespace settings
