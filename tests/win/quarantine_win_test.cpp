// The quarantine's file-system calls and the quarantine itself against real
// files and the real registry, and where this machine keeps it.
#include <windows.h>

#include <gtest/gtest.h>

#include "common/text.h"
#include "platform/win32/system_folders.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_registry.h"
#include "quarantine/quarantine.h"
#include "quarantine/win32/machine_quarantine.h"
#include "settings/registry_store.h"
#include "support/temp_dir.h"

namespace {

using testing_support::TempDir;
using testing_support::writeFile;

// Drops the last character of dir.path(), its trailing separator, so callers can append "\\name".
std::string folderOf(const TempDir& dir) { return dir.path().substr(0, dir.path().size() - 1); }

std::string contentOf(win32::Win32FileSystem& files, const std::string& path) {
  std::string bytes;
  platform::readWholeFile(files, path, &bytes);
  return bytes;
}

TEST(Win32FileSystem, WritesRenamesAndKeepsTimesAndAttributes) {
  TempDir dir;
  const std::string root = folderOf(dir);
  win32::Win32FileSystem files;
  // The name mixes Korean with an emoji that takes four UTF-8 bytes and a surrogate pair in
  // UTF-16, so each call below must carry the full name through.
  const std::string path = root + "\\새 파일 \xF0\x9F\x98\x80.bin";
  {
    // The writer is released at the end of this scope, after its commit.
    auto out = files.createFile(path);
    ASSERT_TRUE(out);
    ASSERT_TRUE(out->write("abc", 3));
    ASSERT_TRUE(out->commit());
  }
  EXPECT_FALSE(files.createFile(path)) << "an existing file is never replaced";
  EXPECT_EQ(contentOf(files, path), "abc");
  // The three values are distinct, so a field stored in the wrong place would show.
  const platform::FileTimes times{130000000000000000ull, 130000000010000000ull, 130000000020000000ull};
  ASSERT_TRUE(files.setFileTimes(path, times));
  // Wine keeps no creation time on its Unix files: the write time is what it shows.
  EXPECT_EQ(files.fileTimes(path)->written, times.written);
  ASSERT_TRUE(files.createFolder(root + "\\폴더"));
  // Creating a folder that already exists fails.
  EXPECT_FALSE(files.createFolder(root + "\\폴더"));
  EXPECT_TRUE(files.setFileTimes(root + "\\폴더", times)) << "folders too";
  writeFile(root + "\\폴더\\x", "x");
  // Renaming onto an existing file fails and leaves both files as they were.
  EXPECT_FALSE(files.rename(path, root + "\\폴더\\x")) << "rename never replaces";
  ASSERT_TRUE(files.rename(root + "\\폴더", root + "\\옮긴 폴더"));
  EXPECT_EQ(contentOf(files, root + "\\옮긴 폴더\\x"), "x");
  ASSERT_TRUE(files.setAttributes(path, platform::kAttributeReadOnly | platform::kAttributeHidden));
  // Only the low three attribute bits are compared, so other bits the system sets do not matter.
  EXPECT_EQ(*files.attributes(path) & 0x7, platform::kAttributeReadOnly | platform::kAttributeHidden);
  // The read-only attribute makes deleteFile refuse the file.
  EXPECT_FALSE(files.deleteFile(path));
  // The attributes are cleared so the file can be removed with the temporary folder.
  files.setAttributes(path, 0);
}

TEST(MachineQuarantine, LivesUnderTheMachinesProgramDataNeverInTheProgramFolder) {
  const std::string folder = win32::quarantineFolder();
  EXPECT_EQ(text::toLowerAscii(folder), "c:\\programdata\\torvane\\quarantine");
  // The quarantine path must not start with the program folder; any other position, or no match
  // (npos), passes.
  EXPECT_NE(text::toLowerAscii(folder).find(text::toLowerAscii(win32::programFolder())), 0u);
  const auto never = win32::foldersNeverCleaned();
  // There must be exactly three folders; only the first two are checked by name.
  ASSERT_EQ(never.size(), 3u);
  EXPECT_EQ(text::toLowerAscii(never[0]), "c:\\program files");
  EXPECT_EQ(text::toLowerAscii(never[1]), "c:\\program files (x86)");
  // The system folder's path already ends with a separator, so the file name is appended directly.
  EXPECT_TRUE(win32::machineProtectedItems().isProtectedFile(win32::systemFolder() + "KERNEL32.dll"));
  EXPECT_TRUE(win32::machineProtectedItems().isProtectedFolder(win32::programFolder()));
}

TEST(Quarantine, RealFilesAndRegistryGoAndComeBack) {
  TempDir dir, kept;
  win32::Win32FileSystem files;
  win32::Win32Registry registry;
  settings::RegistryStore store(registry);
  const auto hkcu = platform::RootKey::CurrentUser;
  const std::string key = "Software\\TorvaneQuarantineWinTest";
  // Removes, with its subkeys, any key an earlier run left behind before writing a fresh one.
  store.deleteKey(hkcu, key, true);
  store.writeString(hkcu, key + "\\하위", "값", "데이터");
  // The quarantine lives in its own temporary folder, apart from dir, which holds the items taken
  // from it.
  quarantine::Quarantine q({files, registry, folderOf(kept) + "\\Quarantine", "64-bit", [] { return int64_t{1}; }, {}});
  const std::string tree = folderOf(dir) + "\\악성";
  ASSERT_TRUE(files.createFolder(tree));
  ASSERT_TRUE(files.createFolder(tree + "\\sub"));
  writeFile(tree + "\\a.exe", "MZ a");
  writeFile(tree + "\\sub\\b.dll", std::string(100000, 'b'));
  files.setAttributes(tree + "\\sub\\b.dll", platform::kAttributeHidden);
  // The times are read before the take, so the restore can be checked against them.
  const auto times = files.fileTimes(tree + "\\sub\\b.dll");

  // Each take returns an id that restore takes later.
  const auto folder = q.takeFolder({"n", "t", tree}, tree);
  const auto tkey = q.takeRegistryKey({"n", "t", key}, hkcu, key);
  ASSERT_EQ(folder.outcome, quarantine::TakeOutcome::Taken);
  ASSERT_EQ(tkey.outcome, quarantine::TakeOutcome::Taken);
  EXPECT_FALSE(files.exists(tree));
  EXPECT_FALSE(store.keyExists(hkcu, key));

  // A file held open without sharing cannot be taken and stays.
  writeFile(folderOf(dir) + "\\locked.exe", "L");
  // Share mode 0 refuses every other open while this handle exists.
  HANDLE lock = CreateFileW(text::widen(folderOf(dir) + "\\locked.exe").c_str(), GENERIC_READ, 0, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  // The take fails as NotStored, and the file stays in place once the handle is closed.
  EXPECT_EQ(q.takeFile({"n", "t", "x"}, folderOf(dir) + "\\locked.exe").outcome,
            quarantine::TakeOutcome::NotStored);
  CloseHandle(lock);
  EXPECT_TRUE(files.exists(folderOf(dir) + "\\locked.exe"));

  std::string reason;
  ASSERT_EQ(q.restore(folder.id, &reason), quarantine::RestoreOutcome::Restored) << reason;
  ASSERT_EQ(q.restore(tkey.id, &reason), quarantine::RestoreOutcome::Restored) << reason;
  EXPECT_EQ(contentOf(files, tree + "\\a.exe"), "MZ a");
  EXPECT_EQ(contentOf(files, tree + "\\sub\\b.dll"), std::string(100000, 'b'));
  EXPECT_EQ(*files.attributes(tree + "\\sub\\b.dll") & platform::kAttributeHidden, platform::kAttributeHidden);
  EXPECT_EQ(files.fileTimes(tree + "\\sub\\b.dll")->written, times->written);
  EXPECT_EQ(store.readString(hkcu, key + "\\하위", "값", ""), "데이터");
  // Both restores emptied the list, and the refused take of locked.exe added nothing to it.
  EXPECT_TRUE(q.list().empty());
  store.deleteKey(hkcu, key, true);
}

}  // namespace
