/*
 * Tests scan::Remedy, which acts on checked result rows by unregistering libraries, ending
 * processes, deleting or quarantining files, folders and registry entries, and telling an observer
 * which rows to remove or uncheck. Each test builds a RemedyHarness over fake files, processes and
 * registry, fills its rows, calls run, then checks the fakes, the rows left, the observer's events
 * and messages and the recorded history. Later tests cover deleteFolderTree, the row builders and
 * terminateProcessByName on their own.
 */
#include "scan/remedy.h"

#include <gtest/gtest.h>

#include "fakes/fake_file_system.h"
#include "fakes/fake_processes.h"
#include "fakes/fake_registry.h"
#include "fakes/recorded_history.h"
#include "scan/scan_texts.h"

namespace {

using scan::ResultRow;

// Records every call in arrival order so tests can compare exact sequences; row calls become text
// such as "remove 1", while labels keep only the last text set for each label because the map
// entry is overwritten.
struct RecordingRemedyObserver : scan::RemedyObserver {
  void removeRow(size_t index) override { events.push_back("remove " + std::to_string(index)); }
  void uncheckRow(size_t index) override { events.push_back("uncheck " + std::to_string(index)); }
  void setLabel(scan::ScanLabel label, const std::string& text) override { labels[label] = text; }
  void showMessage(const std::string& text) override { messages.push_back(text); }
  std::vector<std::string> events;
  std::map<scan::ScanLabel, std::string> labels;
  std::vector<std::string> messages;
};

// Members are built in declaration order, so store, kept and protectedItems already exist when
// remedy is constructed from them; moving remedy above them would hand it unbuilt objects.
struct RemedyHarness {
  fakes::FakeFileSystem files;
  fakes::FakeProcesses processes;
  fakes::FakeRegistry registry;
  settings::RegistryStore store{registry};
  fakes::RecordedHistory history;
  // The lambda returns the same number on every call, so anything the quarantine derives from it
  // is the same in every run.
  quarantine::Quarantine kept{{files, registry, "C:\\ProgramData\\Torvane\\Quarantine", "64-bit",
                               [] { return int64_t{1700000000}; }, {}}};
  // These three folders are what ProtectedSystemItemsAreNeverTouched relies on; the quarantine
  // folder is listed too.
  quarantine::ProtectedItems protectedItems{
      {"C:\\Windows", "D:\\Torvane", "C:\\ProgramData\\Torvane\\Quarantine"}, {}, {}};
  // The system folder ends with a backslash, and the first test expects the unregister tool at
  // exactly this folder plus "regsvr32.exe".
  scan::Remedy remedy{{files, processes, store, "D:\\Win\\System32\\", kept, protectedItems, &history}};
  RecordingRemedyObserver observer;
  std::vector<ResultRow> rows;

  // The "1234" shows up as the total in the count label, as in "검사개수 : 000 / 1234".
  scan::RemedyOutcome run() { return remedy.run(rows, "1234", observer); }
  // Appends " (unchecked)" to rows left unchecked, so one comparison checks which rows remain,
  // their order and their check state together.
  std::vector<std::string> locations() const {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.location + (r.checked ? "" : " (unchecked)"));
    return out;
  }
};

// Every row gets the name "이름" and type "종류", which is why the history lines show "이름"; only path,
// kind and checked vary.
ResultRow row(const std::string& path, const std::string& kind, bool checked = true) {
  ResultRow r = scan::pathRow("이름", path, "종류", kind);
  r.checked = checked;
  return r;
}

ResultRow registryRow(const char* kind, const char* root, const std::string& keyPath,
                      const std::string& valueName, const std::string& data) {
  return scan::registryRow("이름", "종류", kind, root, keyPath, valueName, data);
}

// Both rows are deleted and the list empties, but only evil.dll is passed to regsvr32 with /u /s
// and its quoted path, waiting the remedy's fixed time.
TEST(Remedy, LibrariesAreUnregisteredByTheToolOfTheSystemFolder) {
  RemedyHarness h;
  h.files.addFile("C:\\a\\evil.dll", 1);
  h.files.addFile("C:\\a\\EVIL.DLL2", 1);
  h.files.addFile("C:\\a\\big.DLL", 1);
  h.rows = {row("C:\\a\\evil.dll", "파일"), row("C:\\a\\big.DLL", "시스템")};
  h.run();
  ASSERT_EQ(h.processes.started().size(), 1u);
  EXPECT_EQ(h.processes.started()[0].program, "D:\\Win\\System32\\regsvr32.exe");
  EXPECT_EQ(h.processes.started()[0].parameters, "/u /s \"C:\\a\\evil.dll\"");
  EXPECT_EQ(h.processes.started()[0].waitMs, scan::kRemedyWaitMs);
  EXPECT_FALSE(h.files.exists("C:\\a\\evil.dll"));
  EXPECT_FALSE(h.files.exists("C:\\a\\big.DLL"));
  EXPECT_TRUE(h.rows.empty());
  EXPECT_EQ(h.observer.messages, (std::vector<std::string>{"악성코드 치료를 완료 하였습니다."}));
}

// Process 1 ends because its path matches ignoring case; 2 shares only the name, 3 only a prefix;
// the CAPS.EXE row ends nothing, and no unregister tool starts for these files.
TEST(Remedy, EndsEveryProcessRunningFromTheFileAndNoOther) {
  RemedyHarness h;
  h.files.addFile("C:\\Bad\\evil.exe", 1);
  h.files.addFile("C:\\Bad\\CAPS.EXE", 1);
  h.processes.add(1, "evil.exe", "c:\\bad\\EVIL.exe");      // same file, other case
  h.processes.add(2, "evil.exe", "C:\\Good\\evil.exe");     // same name, other file
  h.processes.add(3, "evil.exe.bak", "C:\\Bad\\evil.exe.bak");
  h.processes.add(4, "evil.exe", "C:\\Bad\\evil.exe");
  h.processes.add(5, "CAPS.EXE", "C:\\Bad\\CAPS.EXE");
  h.rows = {row("C:\\Bad\\evil.exe", "파일"), row("C:\\Bad\\CAPS.EXE", "파일")};
  h.run();
  EXPECT_EQ(h.processes.terminated(), (std::vector<uint32_t>{1, 4}))
      << "\"EXE\" in capitals ends nothing";
  EXPECT_TRUE(h.processes.started().empty());
}

// The read-only file stays, so row 0 is unchecked and counted as not removed; the missing
// never-there.com still counts as removed. Events read "remove 1" twice because, once row 1 goes,
// row 2 moves up to index 1.
TEST(Remedy, ARowWhoseObjectStaysIsKeptUncheckedAndCounted) {
  RemedyHarness h;
  h.files.addFile("C:\\x\\readonly.exe", 1, platform::kAttributeReadOnly);
  h.files.addFile("C:\\x\\gone.com", 1);
  h.rows = {row("C:\\x\\readonly.exe", "MD5"), row("C:\\x\\gone.com", "MD5"),
            row("C:\\x\\never-there.com", "파일")};
  const scan::RemedyOutcome outcome = h.run();
  EXPECT_EQ(h.locations(), (std::vector<std::string>{"C:\\x\\readonly.exe (unchecked)"}));
  EXPECT_EQ(outcome.removed, 2u);
  EXPECT_EQ(outcome.notRemoved, 1u);
  EXPECT_EQ(h.observer.events, (std::vector<std::string>{"uncheck 0", "remove 1", "remove 1"}));
  EXPECT_EQ(h.history.lines(), (std::vector<std::string>{"remedy | 이름 | C:\\x\\readonly.exe | not removed",
                                                         "remedy | 이름 | C:\\x\\gone.com | removed",
                                                         "remedy | 이름 | C:\\x\\never-there.com | removed"}));
  EXPECT_EQ(h.observer.messages,
            (std::vector<std::string>{"악성코드 치료를 완료 하였습니다.\n\n치료하지 못한 항목 : 1 개"}));
  EXPECT_EQ(h.observer.labels[scan::ScanLabel::Progress], "진행정보 : 대기상태");
  EXPECT_EQ(h.observer.labels[scan::ScanLabel::Count], "검사개수 : 000 / 1234");
}

// The unchecked row is skipped with no history line and its file stays; the unknown kind "모름" is
// logged "not handled" and its row stays checked; the duplicate C:\2 row is handled and logged
// twice.
TEST(Remedy, UncheckedRowsAndOtherKindsStayInTheirOrder) {
  RemedyHarness h;
  h.files.addFile("C:\\1", 1);
  h.files.addFile("C:\\2", 1);
  h.files.addFile("C:\\3", 1);
  h.rows = {row("C:\\1", "파일", false), row("C:\\2", "파일"), row("C:\\3", "모름"), row("C:\\2", "파일")};
  h.run();
  EXPECT_EQ(h.locations(), (std::vector<std::string>{"C:\\1 (unchecked)", "C:\\3"}));
  EXPECT_EQ(h.history.lines(), (std::vector<std::string>{"remedy | 이름 | C:\\2 | removed",
                                                         "remedy | 이름 | C:\\3 | not handled",
                                                         "remedy | 이름 | C:\\2 | removed"}))
      << "an unchecked row is not part of the remedy";
  EXPECT_TRUE(h.files.exists("C:\\1"));
  EXPECT_TRUE(h.files.exists("C:\\3"));
}

// With no rows, run reports ran false and shows nothing; with only unchecked rows it still runs,
// shows one message and keeps the row.
TEST(Remedy, NoRowsNoMessageNoneCheckedStillTheMessage) {
  RemedyHarness h;
  EXPECT_FALSE(h.run().ran);
  EXPECT_TRUE(h.observer.messages.empty());
  EXPECT_TRUE(h.observer.labels.empty());
  h.rows = {row("C:\\1", "파일", false)};
  EXPECT_TRUE(h.run().ran);
  EXPECT_EQ(h.observer.messages.size(), 1u);
  EXPECT_EQ(h.rows.size(), 1u);
}

// A folder tree goes into the quarantine whole or stays whole: one that
// holds what cannot be removed (a read-only file) or cannot be kept (a link)
// is left as it was, and what the link points to is never touched.
TEST(Remedy, FolderTreesGoWholeOrStayWholeAndNeverFollowALink) {
  RemedyHarness h;
  h.files.addFile("C:\\Keep\\precious.doc", 1);
  h.files.addFile("C:\\Bad\\a.exe", 1);
  h.files.addFile("C:\\Bad\\Sub\\ro.txt", 1, platform::kAttributeReadOnly);
  h.files.addFile("C:\\Bad\\Sub\\b.txt", 1);
  h.files.addFile("C:\\Bad\\Other\\c.txt", 1);
  h.files.addFile("C:\\Linked\\a.exe", 1);
  h.files.addFolderLink("C:\\Linked\\ToKeep", "C:\\Keep");
  h.files.addFile("C:\\Gone\\x\\y\\z.txt", 1);
  // C:\Bad holds a read-only file and C:\Linked holds a link, so both stay and are unchecked; only
  // C:\Gone goes, as a single quarantine entry for the whole tree.
  h.rows = {row("C:\\Bad", "폴더"), row("C:\\Linked", "폴더"), row("C:\\Gone", "프로그램그룹")};
  h.run();
  EXPECT_TRUE(h.files.exists("C:\\Keep\\precious.doc"));
  for (const char* kept : {"C:\\Bad\\a.exe", "C:\\Bad\\Sub\\ro.txt", "C:\\Bad\\Sub\\b.txt",
                           "C:\\Bad\\Other\\c.txt", "C:\\Linked\\a.exe", "C:\\Linked\\ToKeep"})
    EXPECT_TRUE(h.files.exists(kept)) << kept;
  EXPECT_FALSE(h.files.exists("C:\\Gone"));
  EXPECT_EQ(h.locations(), (std::vector<std::string>{"C:\\Bad (unchecked)", "C:\\Linked (unchecked)"}));
  ASSERT_EQ(h.kept.list().size(), 1u);
  EXPECT_EQ(h.kept.list()[0].path, "C:\\Gone");
}

// However a definition names them, the system's own files, the program and
// quarantine folders, the folders holding them and the registry's top keys
// stay, and the closing message says so.
TEST(Remedy, ProtectedSystemItemsAreNeverTouched) {
  RemedyHarness h;
  h.files.addFile("C:\\Windows\\System32\\kernel32.dll", 1);
  h.files.addFile("C:\\Windows\\System32\\evil.exe", 1);
  h.files.addFile("D:\\Torvane\\torvane.exe", 1);
  const auto hklm = platform::RootKey::LocalMachine;
  h.store.writeString(hklm, "SOFTWARE\\Microsoft\\Windows", "v", "1");
  h.rows = {row("C:\\Windows\\System32\\kernel32.dll", "시스템"),
            row("C:\\Windows\\System32\\evil.exe", "시스템"),
            row("C:\\Windows", "폴더"),
            row("D:\\Torvane\\torvane.exe", "파일"),
            registryRow("레지키", "HKEY_LOCAL_MACHINE", "SOFTWARE\\Microsoft", "-", "-")};
  const scan::RemedyOutcome outcome = h.run();
  EXPECT_TRUE(h.files.exists("C:\\Windows\\System32\\kernel32.dll"));
  EXPECT_FALSE(h.files.exists("C:\\Windows\\System32\\evil.exe"));
  EXPECT_TRUE(h.files.exists("D:\\Torvane\\torvane.exe"));
  EXPECT_TRUE(h.store.valueExists(hklm, "SOFTWARE\\Microsoft\\Windows", "v"));
  EXPECT_TRUE(h.processes.started().empty()) << "a protected library is not even unregistered";
  // The four untouched rows are kernel32.dll, C:\Windows, torvane.exe and the HKLM
  // SOFTWARE\Microsoft key; evil.exe in the same folder is still removed.
  EXPECT_EQ(outcome.notTouched, 4u);
  EXPECT_EQ(h.rows.size(), 4u);
  EXPECT_EQ(h.observer.messages,
            (std::vector<std::string>{"악성코드 치료를 완료 하였습니다.\n\n보호된 시스템 항목은 치료하지 않았습니다. : 4 개"}));
}

// Deleting a tree whose root is itself a folder link removes only the link; the target's contents
// remain.
TEST(Remedy, ALinkGivenAsTheFolderIsRemovedItself) {
  fakes::FakeFileSystem files;
  files.addFile("C:\\Keep\\precious.doc", 1);
  files.addFolderLink("C:\\Link", "C:\\Keep");
  scan::deleteFolderTree(files, "C:\\Link");
  EXPECT_FALSE(files.exists("C:\\Link"));
  EXPECT_TRUE(files.exists("C:\\Keep\\precious.doc"));
}

// The remedy deletes what the scan found, field by field: names holding "/"
// or "\\" name exactly that value or key, never a neighbour sharing a prefix.
TEST(Remedy, RegistryRowsDeleteExactlyTheValueOrKeyFound) {
  RemedyHarness h;
  const auto hkcu = platform::RootKey::CurrentUser;
  h.store.writeString(hkcu, "Software\\X\\Deep\\Deeper", "v", "1");
  h.store.writeString(hkcu, "Software\\X", "a", "1");
  h.store.writeString(hkcu, "Software\\Y", "a", "keep");
  h.store.writeString(hkcu, "Software\\Y", "a/b", "slash");
  h.store.writeString(hkcu, "Software\\Y", "경로\\이름", "back");
  h.store.writeString(hkcu, "Software\\Y\\경로", "이름", "keep");
  h.store.writeString(hkcu, "Software\\Z", "a", "keep");
  h.store.writeString(hkcu, "Software\\Z/W\\Sub", "v", "1");
  h.rows = {registryRow("레지키", "HKEY_CURRENT_USER", "Software\\X", "a", "whatever"),
            registryRow("레지값", "HKEY_CURRENT_USER", "Software\\Y", "a/b", "slash"),
            registryRow("레지값", "HKEY_CURRENT_USER", "Software\\Y", "경로\\이름", "back"),
            registryRow("레지키", "HKEY_CURRENT_USER", "Software\\Z/W", "-", "-"),
            registryRow("레지값", "HKEY_USERS", "Software\\Y", "a", "keep")};
  // Software\X is removed with its subkey Deep\Deeper; "a/b" and "경로\이름" go while the similarly
  // named "a" and the value under Software\Y\경로 stay; the HKEY_USERS row acts on nothing yet is
  // still dropped from the list.
  h.run();
  EXPECT_FALSE(h.store.keyExists(hkcu, "Software\\X"));
  EXPECT_FALSE(h.store.valueExists(hkcu, "Software\\Y", "a/b"));
  EXPECT_TRUE(h.store.valueExists(hkcu, "Software\\Y", "a"));
  EXPECT_FALSE(h.store.valueExists(hkcu, "Software\\Y", "경로\\이름"));
  EXPECT_TRUE(h.store.valueExists(hkcu, "Software\\Y\\경로", "이름"));
  EXPECT_FALSE(h.store.keyExists(hkcu, "Software\\Z/W"));
  EXPECT_TRUE(h.store.valueExists(hkcu, "Software\\Z", "a"));
  EXPECT_TRUE(h.rows.empty()) << "a row with an unknown root is removed, as before";
  // Every registry handle the remedy opened has been closed again.
  EXPECT_EQ(h.registry.openHandles(), 0);
}

// The shown location joins root, key path, value name and data with separators that also occur
// inside the fields, so it cannot be split back; the separate fields keep each part exact.
TEST(ResultRow, TheShownLocationJoinsTheFieldsTheRowKeeps) {
  const ResultRow value = scan::registryRow("n", "t", "레지값", "HKEY_CURRENT_USER", "Software\\A/B",
                                            "c/d", "e/f");
  EXPECT_EQ(value.location, "HKEY_CURRENT_USER\\Software\\A/B/c/d/e/f");
  EXPECT_EQ(value.keyPath, "Software\\A/B");
  EXPECT_EQ(value.valueName, "c/d");
  EXPECT_EQ(value.data, "e/f");
  const ResultRow file = scan::pathRow("n", "C:\\a/b", "t", "파일");
  EXPECT_EQ(file.location, "C:\\a/b");
  EXPECT_EQ(file.filePath, "C:\\a/b");
}

// The match ignores case and looks for the text inside the name; only the first match (pid 2) ends
// and the call returns 1. It returns 0 when nothing is ended: a protected match, no match, or a
// failed snapshot.
TEST(TerminateProcessByName, EndsTheFirstProcessContainingTheTextInAnyCase) {
  fakes::FakeProcesses processes;
  processes.add(1, "notepad.exe");
  processes.add(2, "Evil.exe");
  processes.add(3, "evil.exe");
  EXPECT_EQ(scan::terminateProcessByName(processes, "EVIL"), 1);
  EXPECT_EQ(processes.terminated(), (std::vector<uint32_t>{2}));
  processes.protect(3);
  EXPECT_EQ(scan::terminateProcessByName(processes, "evil.exe"), 0);
  EXPECT_EQ(scan::terminateProcessByName(processes, "none"), 0);
  processes.failSnapshot(true);
  EXPECT_EQ(scan::terminateProcessByName(processes, "notepad"), 0);
}

}  // namespace
