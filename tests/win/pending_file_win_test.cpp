// PendingFile against the real file system: a committed file replaces the
// old one whole; one never committed (dropped, or its program ended
// half-way) leaves the old file and nothing beside it.
#include "update/win32/pending_file.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "common/file_io.h"
#include "common/text.h"
#include "support/main_window_stand_in.h"
#include "support/temp_dir.h"

namespace {

using update::PendingFile;

// The return value of readWholeFile is not checked; callers compare only the bytes.
std::string readFile(const std::string& path) {
  std::string bytes;
  fileio::readWholeFile(path, &bytes);
  return bytes;
}

// Any result other than INVALID_FILE_ATTRIBUTES counts as existing, folders included.
bool exists(const std::string& path) {
  return GetFileAttributesW(text::widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

TEST(PendingFile, CommitReplacesTheOldFile) {
  testing_support::TempDir folder;
  const std::string path = folder.file("torvane.ini");
  testing_support::writeFile(path, "old");
  PendingFile file;
  ASSERT_TRUE(file.open(path));
  ASSERT_TRUE(file.write("new "));
  ASSERT_TRUE(file.write("bytes"));
  // Both writes have gone to the pending file; the target must still hold its old bytes.
  EXPECT_EQ(readFile(path), "old") << "untouched until the commit";
  ASSERT_TRUE(file.commit());
  EXPECT_EQ(readFile(path), "new bytes");
  // After the commit, nothing is left under the name pendingName gives for the target.
  EXPECT_FALSE(exists(PendingFile::pendingName(path)));
}

TEST(PendingFile, DroppedWithoutCommitLeavesNothing) {
  testing_support::TempDir folder;
  const std::string path = folder.file("torvane_update.exe");
  {
    PendingFile file;
    ASSERT_TRUE(file.open(path));
    ASSERT_TRUE(file.write("half"));
  }
  EXPECT_FALSE(exists(path));
  EXPECT_FALSE(exists(PendingFile::pendingName(path)));
}

TEST(PendingFile, AProgramEndedHalfWayLeavesNothing) {
  testing_support::TempDir folder;
  const std::string path = folder.file("torvane_update.exe");
  // The helper's path comes from this environment variable; the test stops here when it is unset.
  const char* writer = std::getenv("TORVANE_PENDING_WRITER");
  ASSERT_NE(writer, nullptr);
  // The pipe is created inheritable so the child gets its write end as stdout. The read end is
  // then made non-inheritable, so the child holds no copy of it.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, &inherit, 0));
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writeEnd;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  std::wstring command = L"\"" + text::widen(testing_support::windowsPathOfHostPath(writer)) + L"\" \"" + text::widen(path) + L"\"";
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process));
  // Closing the parent's copy of the write end lets ReadFile return if the child ends without
  // writing, instead of waiting forever.
  CloseHandle(writeEnd);
  char said[16] = "";
  DWORD got = 0;
  // The child prints "ready" only after its open and 1 MiB write both succeeded, so the pending
  // file exists once this returns.
  ReadFile(readEnd, said, sizeof said - 1, &got, nullptr);
  CloseHandle(readEnd);
  EXPECT_EQ(std::string(said, got).substr(0, 5), "ready");
  EXPECT_TRUE(exists(PendingFile::pendingName(path))) << "being written";
  // The child is ended from outside, so none of its own code runs after the write.
  TerminateProcess(process.hProcess, 9);
  WaitForSingleObject(process.hProcess, 10000);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  EXPECT_FALSE(exists(PendingFile::pendingName(path))) << "the half-written file went with the program";
  EXPECT_FALSE(exists(path));
}

}  // namespace
