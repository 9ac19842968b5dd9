// The answers of the alert window and the trusted-zone list, against an
// in-memory registry, file system and process list: what each answer
// writes, in which order, what it ends and deletes, and what it says.
#include "realtime/alert_answer.h"
#include "realtime/trusted_items.h"

#include <gtest/gtest.h>

#include <map>

#include "fakes/fake_file_system.h"
#include "fakes/fake_processes.h"
#include "fakes/fake_registry.h"
#include "fakes/recorded_history.h"
#include "settings/key_layout.h"

namespace {

using realtime::AlertItem;
namespace ch = agent::channel;

// The fake registry, with every value written or deleted logged in order as
// "key|name=data" or "key|name deleted".
class LoggingRegistry final : public platform::Registry {
 public:
  // Forwards to the inner registry and, only when it returns 0, remembers the path behind the new
  // handle, so later writes through that handle can be logged by path rather than by handle.
  long createKey(platform::RootKey root, std::string_view path, platform::RegistryAccess access,
                 platform::KeyHandle* key) override {
    const long rc = inner.createKey(root, path, access, key);
    if (rc == 0) paths_[*key] = std::string(path);
    return rc;
  }
  // Opening gets the same path bookkeeping as creating, so writes through an opened key log the
  // same "key|name" prefix as writes through a created one.
  long openKey(platform::RootKey root, std::string_view path, platform::RegistryAccess access,
               platform::KeyHandle* key) override {
    const long rc = inner.openKey(root, path, access, key);
    if (rc == 0) paths_[*key] = std::string(path);
    return rc;
  }
  void closeKey(platform::KeyHandle key) override { inner.closeKey(key); }
  long queryValue(platform::KeyHandle key, std::string_view name, size_t size, uint32_t* type,
                  std::string* data) override {
    return inner.queryValue(key, name, size, type, data);
  }
  // The log entry is pushed before the call is forwarded, so a write the inner registry refuses
  // still shows up in the log.
  long setValue(platform::KeyHandle key, std::string_view name, uint32_t type,
                std::string_view data) override {
    // Only the even-index bytes are kept, and zero bytes are skipped; for example, the bytes '1',0
    // become "1". An odd trailing byte is dropped by the i + 1 < size bound.
    std::string text;  // UTF-16LE ASCII back to text, for the log
    for (size_t i = 0; i + 1 < data.size(); i += 2)
      if (data[i]) text += data[i];
    log.push_back(paths_[key] + "|" + std::string(name) + "=" + text);
    return inner.setValue(key, name, type, data);
  }
  // The deletion is logged before it is forwarded, so a refused delete is logged too.
  long deleteValue(platform::KeyHandle key, std::string_view name) override {
    log.push_back(paths_[key] + "|" + std::string(name) + " deleted");
    return inner.deleteValue(key, name);
  }
  long enumSubkey(platform::KeyHandle key, uint32_t index, std::string* name) override {
    return inner.enumSubkey(key, index, name);
  }
  long enumValue(platform::KeyHandle key, uint32_t index, std::string* name) override {
    return inner.enumValue(key, index, name);
  }
  // Whole-key deletions pass straight through and are not logged; only value writes and value
  // deletes appear in the log.
  long deleteKey(platform::RootKey root, std::string_view path) override { return inner.deleteKey(root, path); }

  fakes::FakeRegistry inner;
  std::vector<std::string> log;

 private:
  // Maps each handle seen by createKey or openKey to its path. A handle never seen here logs with
  // an empty path, because operator[] inserts an empty string for it.
  std::map<platform::KeyHandle, std::string> paths_;
};

// Held as std::string so that expressions like kConf + "|agent_file=0" build the expected log
// lines.
const std::string kConf = keys::kConfidence;
const std::string kRunKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

// Wires the alert answers to in-memory fakes. posted collects each (window, message) pair the
// answers post, and history collects the recorded answers.
class AlertAnswers : public ::testing::Test {
 protected:
  void set(const char* name, const std::string& text) { store.writeString(keys::kRoot, keys::kConfidence, name, text); }
  // A missing value reads back as "(absent)", which keeps a missing value distinguishable from one
  // written as "0".
  std::string get(const char* name) { return store.readString(keys::kRoot, keys::kConfidence, name, "(absent)"); }
  // Writes the five values that describe one pending file alert. A later call overwrites the
  // values of an earlier one.
  void pendingFile(const std::string& path, const std::string& size) {
    set(ch::kFile, "1");
    set(ch::kFileTime, "2026.12.12, 21:05:09");
    set(ch::kFileObject, "Trojan.Test");
    set(ch::kFileName, path);
    set(ch::kFileSize, size);
  }
  // Writes the five values of a pending startup-entry alert. The path is the entry's data, then
  // "#", then the registry key it was found in.
  void pendingStartup(const std::string& name, const std::string& path) {
    set(ch::kReg, "1");
    set(ch::kRegTime, "12/12/2026  21:05:09");
    set(ch::kRegObject, "Startup registry");
    set(ch::kRegName, name);
    set(ch::kRegPath, path);
  }
  // A new channel is built on every read, so each read sees every value written to the store since
  // the previous one.
  AlertItem read() {
    agent::AgentChannel channel(store);
    return realtime::readAlertItem(channel);
  }

  LoggingRegistry registry;
  settings::RegistryStore store{registry};
  fakes::FakeProcesses processes;
  fakes::FakeFileSystem files;
  std::vector<std::pair<intptr_t, unsigned>> posted;
  fakes::RecordedHistory history;
  // The quarantine gets a fixed clock that always returns 1700000000, so its entries do not depend
  // on when the test runs.
  quarantine::Quarantine kept{{files, registry, "C:\\ProgramData\\Torvane\\Quarantine", "64-bit",
                               [] { return int64_t{1700000000}; }, {}}};
  // These are the three protected roots. The block tests show that a file under C:\Windows is
  // neither ended nor deleted.
  quarantine::ProtectedItems protectedItems{
      {"C:\\Windows", "D:\\Torvane", "C:\\ProgramData\\Torvane\\Quarantine"}, {}, {}};
  // The post callback captures this, so every post an answer makes lands in posted.
  realtime::AlertPorts ports{store, processes, files,
                             [this](intptr_t w, unsigned m) { posted.push_back({w, m}); }, kept,
                             protectedItems, &history};
};

TEST_F(AlertAnswers, TheItemShownIsTheStartupOneWhenBothArePending) {
  struct Case {
    const char* reg;
    const char* file;
    AlertItem::Kind kind;
  };
  // Only the exact text "1" marks an item as pending: "yes" and "1 " count as not pending, as does
  // a flag never written. When both flags are "1", the startup item is the one shown.
  const Case cases[] = {
      {"1", "1", AlertItem::Kind::Startup}, {"0", "1", AlertItem::Kind::File},
      {"1", "0", AlertItem::Kind::Startup}, {"0", "0", AlertItem::Kind::None},
      {nullptr, nullptr, AlertItem::Kind::None},  // never written: "default"
      {"yes", "1 ", AlertItem::Kind::None},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh registry, so flags written by an earlier case cannot leak into the
    // next one.
    LoggingRegistry fresh;
    settings::RegistryStore s(fresh);
    auto put = [&](const char* n, const std::string& t) { s.writeString(keys::kRoot, keys::kConfidence, n, t); };
    put(ch::kFileTime, "T1");
    put(ch::kFileObject, "O1");
    put(ch::kFileName, "C:\\a.exe");
    put(ch::kFileSize, "42");
    put(ch::kRegTime, "T2");
    put(ch::kRegObject, "Startup registry");
    put(ch::kRegName, "Run1");
    put(ch::kRegPath, "x#HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run");
    // A null entry leaves that flag unwritten, which is different from writing it as "0".
    if (c.reg) put(ch::kReg, c.reg);
    if (c.file) put(ch::kFile, c.file);
    agent::AgentChannel channel(s);
    const AlertItem item = realtime::readAlertItem(channel);
    EXPECT_EQ(item.kind, c.kind) << (c.reg ? c.reg : "-") << "/" << (c.file ? c.file : "-");
    if (item.kind == AlertItem::Kind::Startup) {
      EXPECT_EQ(realtime::timeLabel(item), "Time : T2");
      EXPECT_EQ(realtime::objectLabel(item), "Object : Startup registry");
      EXPECT_EQ(realtime::nameLabel(item), "Name : Run1");
    } else if (item.kind == AlertItem::Kind::File) {
      EXPECT_EQ(realtime::timeLabel(item), "Time : T1");
      EXPECT_EQ(realtime::objectLabel(item), "Object : O1");
      EXPECT_EQ(realtime::nameLabel(item), "Name : C:\\a.exe");
      EXPECT_EQ(item.fileSize, "42");
    }
  }
}

// The agent's window handle is stored as the text "-4242". The post check below shows that the
// negative value survives as -4242.
TEST_F(AlertAnswers, ConfidenceForAFileTrustsItClearsItsFlagsAndTellsTheAgent) {
  store.writeString(keys::kRoot, keys::kMain, keys::value::kHwndAgent, "-4242");
  pendingFile("C:\\dl\\Evil.exe", "1234");
  set(ch::kReg, "0");
  const AlertItem item = read();
  // The setup writes are cleared from the log, so the comparison below sees only what the answer
  // itself wrote.
  registry.log.clear();
  EXPECT_EQ(realtime::trustItem(item, ports), "해당 항목을 신뢰영역에 추가하였습니다.");
  // The order of writes is checked: first the trust value (file path as the name, size as the
  // data) under the file key, then agent_file, then agent_file_check.
  EXPECT_EQ(registry.log, (std::vector<std::string>{keys::kConfidenceFile + std::string("|C:\\dl\\Evil.exe=1234"),
                                                    kConf + "|agent_file=0", kConf + "|agent_file_check=0"}));
  // Exactly one post is made, to the stored handle, carrying message 2025.
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0], (std::pair<intptr_t, unsigned>{-4242, 2025u}));
}

// With both items pending, the startup item is the one answered. Its name is written with data "1"
// under the startup key, only agent_reg is cleared, and no post is made.
TEST_F(AlertAnswers, ConfidenceForAStartupEntryLeavesThePendingFileAndPostsNothing) {
  pendingFile("C:\\dl\\Evil.exe", "1234");
  pendingStartup("Updater", "C:\\u.exe#HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run");
  const AlertItem item = read();
  registry.log.clear();
  realtime::trustItem(item, ports);
  EXPECT_EQ(registry.log,
            (std::vector<std::string>{keys::kConfidenceReg + std::string("|Updater=1"), kConf + "|agent_reg=0"}));
  EXPECT_EQ(get(ch::kFile), "1");
  EXPECT_TRUE(posted.empty());
}

// This overload takes only the ports, and it writes all three flags as "0" in the fixed order:
// file, file check, startup.
TEST_F(AlertAnswers, SkipClearsTheThreeFlagsInOrder) {
  pendingFile("C:\\dl\\Evil.exe", "1234");
  registry.log.clear();
  realtime::skipItem(ports);
  EXPECT_EQ(registry.log, (std::vector<std::string>{kConf + "|agent_file=0", kConf + "|agent_file_check=0",
                                                    kConf + "|agent_reg=0"}));
}

// Processes match on their full path, ignoring case. So pids 10 and 13 are ended, while 11 (same
// name, other folder) and 12 (a longer name containing it) are left running.
TEST_F(AlertAnswers, BlockEndsOnlyTheProcessesOfTheFileThenDeletesIt) {
  files.addFile("C:\\dl\\Evil.exe", 1234);
  processes.add(10, "Evil.exe", "C:\\DL\\EVIL.EXE");         // the file itself, other case
  processes.add(11, "Evil.exe", "C:\\other\\Evil.exe");      // same name elsewhere
  processes.add(12, "Evil.exe.bak.exe", "C:\\dl\\Evil.exe.bak.exe");  // a name that contains it
  processes.add(13, "Evil.exe", "C:\\dl\\Evil.exe");          // a second copy
  pendingFile("C:\\dl\\Evil.exe", "1234");
  const AlertItem item = read();
  registry.log.clear();
  EXPECT_EQ(realtime::blockItem(item, ports), "해당 항목을 차단하였습니다.");
  EXPECT_EQ(processes.terminated(), (std::vector<uint32_t>{10, 13}));
  EXPECT_FALSE(files.exists("C:\\dl\\Evil.exe"));
  // Blocking ends with the same three flag clears, in the same order, as skip.
  EXPECT_EQ(registry.log, (std::vector<std::string>{kConf + "|agent_file=0", kConf + "|agent_file_check=0",
                                                    kConf + "|agent_reg=0"}));
}

// A file under a protected root is neither deleted nor has its process ended, and the answer
// returns a two-line refusal. An unprotected file is quarantined before it is deleted, and
// restoring it brings back its original content. The quarantine list size of 1 shows that the
// refused system file was never stored.
TEST_F(AlertAnswers, BlockKeepsWhatItRemovesAndLeavesProtectedSystemFiles) {
  files.addFileWithContent("C:\\dl\\Evil.exe", "MZ evil");
  files.addFileWithContent("C:\\Windows\\System32\\kernel32.dll", "MZ system");
  processes.add(10, "kernel32.dll", "C:\\Windows\\System32\\kernel32.dll");
  pendingFile("C:\\Windows\\System32\\kernel32.dll", "9");
  EXPECT_EQ(realtime::blockItem(read(), ports),
            "해당 항목을 차단하지 않았습니다.\n보호된 시스템 항목은 치료하지 않았습니다.");
  EXPECT_TRUE(files.exists("C:\\Windows\\System32\\kernel32.dll"));
  EXPECT_TRUE(processes.terminated().empty());
  pendingFile("C:\\dl\\Evil.exe", "7");
  EXPECT_EQ(realtime::blockItem(read(), ports), "해당 항목을 차단하였습니다.");
  EXPECT_FALSE(files.exists("C:\\dl\\Evil.exe"));
  ASSERT_EQ(kept.list().size(), 1u);
  EXPECT_EQ(kept.list()[0].path, "C:\\dl\\Evil.exe");
  std::string reason;
  EXPECT_EQ(kept.restore(kept.list()[0].id, &reason), quarantine::RestoreOutcome::Restored);
  EXPECT_EQ(files.content("C:\\dl\\Evil.exe"), "MZ evil");
}

// Three ways the file can stay: it is read-only, its path is the bare "default", or its path is
// relative. Each case gives the same two-line message, and every case still clears the flags.
TEST_F(AlertAnswers, BlockSaysSoWhenTheFileStays) {
  struct Case {
    const char* path;
    bool readOnly;
  };
  const Case cases[] = {{"C:\\dl\\Locked.exe", true}, {"default", false}, {"dl\\Relative.exe", false}};
  for (const Case& c : cases) {
    files.addFile(c.path, 10, c.readOnly ? platform::kAttributeReadOnly : 0);
    pendingFile(c.path, "10");
    const AlertItem item = read();
    EXPECT_EQ(realtime::blockItem(item, ports), "해당 항목을 차단하지 못하였습니다.\n파일을 삭제할 수 없습니다.")
        << c.path;
    EXPECT_TRUE(files.exists(c.path)) << c.path;
    EXPECT_EQ(get(ch::kFile), "0") << "the answer still clears the flags";
  }
}

// The registry key is taken from the text after the last "#", so data with its own "#" still
// resolves to HKLM. Only the HKCU and HKLM Run keys are accepted. HKEY_USERS, another key, a path
// with no marker, and "default" all delete nothing and return the failure message.
TEST_F(AlertAnswers, BlockOfAStartupEntryDeletesFromTheKeyAfterTheLastMarker) {
  const std::string hkcu = "#HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  const std::string hklm = "#HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  struct Case {
    std::string path;
    std::optional<platform::RootKey> deletedFrom;
  };
  const Case cases[] = {
      {"C:\\u.exe" + hkcu, platform::RootKey::CurrentUser},
      {"C:\\u.exe" + hklm, platform::RootKey::LocalMachine},
      {"C:\\a#b\\u.exe /x#1" + hklm, platform::RootKey::LocalMachine},  // data with "#" of its own
      {"C:\\u.exe#HKEY_USERS\\Software\\Microsoft\\Windows\\CurrentVersion\\Run", std::nullopt},
      {"C:\\u.exe#HKEY_LOCAL_MACHINE\\Software\\Classes", std::nullopt},  // not a Run key
      {"C:\\u.exe", std::nullopt},
      {"default", std::nullopt},
  };
  for (const Case& c : cases) {
    // Both roots are seeded again in every case, so a deletion from an earlier case cannot pass as
    // a deletion in this one.
    for (platform::RootKey root : {platform::RootKey::CurrentUser, platform::RootKey::LocalMachine})
      store.writeString(root, kRunKey, "Updater", "C:\\u.exe");
    pendingStartup("Updater", c.path);
    const AlertItem item = read();
    const std::string said = realtime::blockItem(item, ports);
    for (platform::RootKey root : {platform::RootKey::CurrentUser, platform::RootKey::LocalMachine})
      EXPECT_EQ(store.valueExists(root, kRunKey, "Updater"), c.deletedFrom != root) << c.path;
    EXPECT_EQ(said, c.deletedFrom ? "해당 항목을 차단하였습니다."
                                  : "해당 항목을 차단하지 못하였습니다.\n시작 프로그램 항목을 삭제할 수 없습니다.")
        << c.path;
    EXPECT_EQ(get(ch::kReg), "0");
  }
}

// The HKLM WOW6432Node Run key is accepted, but the same subpath under HKCU is refused. The native
// HKLM Run value survives in both cases, which shows the deletion touches only the key named in
// the path.
TEST_F(AlertAnswers, BlockReachesTheMachinesRunKeyOf32BitPrograms) {
  const std::string run32 = "SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Run";
  struct Case {
    std::string path;
    bool deleted;
  };
  const Case cases[] = {
      {"C:\\u.exe#HKEY_LOCAL_MACHINE\\" + run32, true},
      {"C:\\u.exe#HKEY_CURRENT_USER\\" + run32, false},  // a key the agent does not watch
  };
  for (const Case& c : cases) {
    store.writeString(platform::RootKey::LocalMachine, run32, "Updater", "C:\\u.exe");
    store.writeString(platform::RootKey::LocalMachine, kRunKey, "Updater", "C:\\u.exe");
    pendingStartup("Updater", c.path);
    realtime::blockItem(read(), ports);
    EXPECT_EQ(store.valueExists(platform::RootKey::LocalMachine, run32, "Updater"), !c.deleted) << c.path;
    EXPECT_TRUE(store.valueExists(platform::RootKey::LocalMachine, kRunKey, "Updater")) << c.path;
  }
}

// Each line has the form "alert-answer | object | item | outcome". File items show their path,
// startup items show their value name, and a file that stays is recorded as "not blocked".
TEST_F(AlertAnswers, EachAnswerIsRecordedWithTheItemItConcerns) {
  files.addFile("C:\\dl\\Evil.exe", 1234);
  files.addFile("C:\\dl\\Locked.exe", 10, platform::kAttributeReadOnly);
  const std::string run = "C:\\u.exe#HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  pendingFile("C:\\dl\\Evil.exe", "1234");
  realtime::trustItem(read(), ports);
  pendingFile("C:\\dl\\Evil.exe", "1234");
  realtime::skipItem(read(), ports);
  pendingFile("C:\\dl\\Evil.exe", "1234");
  realtime::blockItem(read(), ports);
  pendingFile("C:\\dl\\Locked.exe", "10");
  realtime::blockItem(read(), ports);
  store.writeString(platform::RootKey::CurrentUser, kRunKey, "Updater", "C:\\u.exe");
  pendingStartup("Updater", run);
  realtime::blockItem(read(), ports);
  // The previous block cleared every flag, so this read finds no item, and the skip adds no line
  // to the history.
  realtime::skipItem(read(), ports);  // nothing pending: nothing to record
  EXPECT_EQ(history.lines(), (std::vector<std::string>{
                                 "alert-answer | Trojan.Test | C:\\dl\\Evil.exe | trusted",
                                 "alert-answer | Trojan.Test | C:\\dl\\Evil.exe | skipped",
                                 "alert-answer | Trojan.Test | C:\\dl\\Evil.exe | blocked",
                                 "alert-answer | Trojan.Test | C:\\dl\\Locked.exe | not blocked",
                                 "alert-answer | Startup registry | Updater | blocked",
                             }));
}

// With an empty store no item is pending, yet trust and block still return their success messages,
// and nothing is posted or ended.
TEST_F(AlertAnswers, AnswersWithoutAPendingItemOnlyClearFlagsAndSayTheirMessage) {
  const AlertItem item = read();
  ASSERT_EQ(item.kind, AlertItem::Kind::None);
  EXPECT_EQ(realtime::trustItem(item, ports), "해당 항목을 신뢰영역에 추가하였습니다.");
  EXPECT_EQ(realtime::blockItem(item, ports), "해당 항목을 차단하였습니다.");
  EXPECT_TRUE(posted.empty());
  EXPECT_TRUE(processes.terminated().empty());
}

// Entries are listed newest written first, and the list is empty while the key does not exist.
// Forgetting a startup entry leaves a file entry of the same name untouched. Forgetting a value
// that is already gone returns true, and only a refused delete returns false.
TEST(TrustedItems, ListTheLastValueFirstAndDeleteOnlyFromTheirOwnKey) {
  fakes::FakeRegistry registry;
  settings::RegistryStore store(registry);
  EXPECT_TRUE(realtime::trustedItems(store, realtime::TrustedKind::File).empty()) << "no key yet";
  for (const char* path : {"C:\\a.exe", "C:\\b.exe", "C:\\c.exe"})
    store.writeString(keys::kRoot, keys::kConfidenceFile, path, "default");
  store.writeString(keys::kRoot, keys::kConfidenceReg, "C:\\a.exe", "1");
  EXPECT_EQ(realtime::trustedItems(store, realtime::TrustedKind::File),
            (std::vector<std::string>{"C:\\c.exe", "C:\\b.exe", "C:\\a.exe"}));
  EXPECT_TRUE(realtime::forgetTrustedItem(store, realtime::TrustedKind::Startup, "C:\\a.exe"));
  EXPECT_TRUE(store.valueExists(keys::kRoot, keys::kConfidenceFile, "C:\\a.exe"));
  EXPECT_TRUE(realtime::forgetTrustedItem(store, realtime::TrustedKind::File, "C:\\gone.exe"))
      << "a value already gone is forgotten";
  registry.denyDelete(true);
  EXPECT_FALSE(realtime::forgetTrustedItem(store, realtime::TrustedKind::File, "C:\\b.exe"));
}

}  // namespace
