/*
 * Tests the quarantine: its record text form, its encoded byte store, and taking files, folders,
 * registry values and keys out of place and putting them back. Harness ties a Quarantine to a fake
 * file system and registry, a clock it can move, and a step hook that throws Killed at a chosen
 * step. A test can therefore stop the work at any point and check what recover on a new Quarantine
 * leaves behind. Items are listed, found, restored and removed by the id a take returns.
 * ProtectedItems is checked on its own, with its own folder list and path callbacks.
 */
#include "quarantine/quarantine.h"

#include <gtest/gtest.h>

#include <random>

#include "fakes/fake_file_system.h"
#include "fakes/fake_registry.h"
#include "quarantine/protected_items.h"
#include "quarantine/quarantine_record.h"
#include "quarantine/stored_bytes.h"
#include "settings/registry_store.h"

namespace {

using quarantine::ItemKind;
using quarantine::QuarantineRecord;
using quarantine::RestoreOutcome;
using quarantine::StoredPiece;
using quarantine::TakeOutcome;

// Folder every Harness gives the quarantine and that folderNames lists.
constexpr const char* kFolder = "C:\\ProgramData\\Torvane\\Quarantine";
const auto hkcu = platform::RootKey::CurrentUser;

// A seeded Mersenne Twister gives each seed the same bytes on every run and at every stop point;
// the low byte of each draw fills one char.
std::string randomBytes(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  return bytes;
}

// Stops the work at a chosen step, as a killed process stops.
struct Killed {};

struct Harness {
  fakes::FakeFileSystem files;
  fakes::FakeRegistry registry;
  settings::RegistryStore store{registry};
  // Clock start in seconds; tests add multiples of 86400 to age items by whole days.
  int64_t now = 1700000000;
  int stopAtStep = 0;  // 0: never
  // Counts hook calls across every Quarantine made from this harness; make does not reset it.
  int steps = 0;

  // Each call builds a new Quarantine over the same fakes, so a second one sees what the first
  // left behind, as a restarted process would. The hook adds one to steps and throws when the
  // count equals stopAtStep; the count is at least 1 after the increment, so 0 never matches.
  quarantine::Quarantine make() {
    return quarantine::Quarantine({files, registry, kFolder, "64-bit", [this] { return now; }, [this] {
                                     if (++steps == stopAtStep) throw Killed{};
                                   }});
  }
  // The quarantine's folder holds nothing but whole items.
  std::vector<std::string> folderNames() {
    // Entry names only, in the order folderEntries gives them.
    std::vector<std::string> names;
    for (const auto& e : platform::folderEntries(files, kFolder)) names.push_back(e.name);
    return names;
  }
};

// Name, type and location recorded by every take; the listed name comes from the first field.
const quarantine::Finding kFinding{"트로이.가짜", "트로이", "C:\\악성\\evil.exe"};

// Fills every field, with tabs, newlines, percent signs and Hangul in text, NUL and 0xFF in value
// data, and the largest 64-bit size. parseRecord(recordText(r)) must then equal r, and the text
// cut short must not parse.
TEST(QuarantineRecord, EveryFieldSurvivesItsTextForm) {
  QuarantineRecord r;
  r.id = "12";
  r.time = 1700000123;
  r.name = "이름\t탭\n줄 %25";
  r.type = "종류";
  r.location = "HKEY_CURRENT_USER\\Software\\A/b/c";
  r.kind = ItemKind::RegistryKey;
  r.root = "HKEY_CURRENT_USER";
  r.view = "64-bit";
  r.keyPath = "Software\\A";
  r.size = 9;
  r.pieces = {{.type = StoredPiece::Type::Key, .relative = ""},
              {.type = StoredPiece::Type::Value, .relative = "Sub\\키", .valueName = "v=\r\n",
               .valueType = 3, .data = std::string("\0\x01\xFF%\t", 5)},
              {.type = StoredPiece::Type::File, .relative = "a b.exe", .attributes = 33,
               .times = {1, 2, 3}, .size = 18446744073709551615ull, .md5 = "ABC"}};
  const auto back = quarantine::parseRecord(quarantine::recordText(r));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, r);
  const std::string text = quarantine::recordText(r);
  EXPECT_FALSE(quarantine::parseRecord(text.substr(0, text.size() - 5))) << "a record cut short";
  EXPECT_FALSE(quarantine::parseRecord("torvane-quarantine 1\nid=%G1\nend\n"));
}

// Sizes 0, 1, 70000 and 1 MiB, each with MZ in front, are written in two halves. The stored file
// must not start with MZ or contain the first original bytes; reading gives the originals back
// exactly, and one more byte fails.
TEST(StoredBytes, GiveBackTheSameBytesAndNeverHoldThemAsThey_Are) {
  for (const size_t size : {size_t{0}, size_t{1}, size_t{70000}, size_t{1} << 20}) {
    fakes::FakeFileSystem files;
    files.addFolder("C:\\q");
    const std::string original = "MZ" + randomBytes(size, static_cast<unsigned>(size));
    {
      auto out = files.createFile("C:\\q\\data");
      quarantine::StoredBytesWriter writer(*out);
      // With size 0 the data is the two bytes MZ, so each half is one byte; the second add starts
      // in the middle of the buffer.
      ASSERT_TRUE(writer.add(original.data(), original.size() / 2));
      ASSERT_TRUE(writer.add(original.data() + original.size() / 2, original.size() - original.size() / 2));
      ASSERT_TRUE(writer.finish());
      ASSERT_TRUE(out->commit());
    }
    const std::string stored = files.content("C:\\q\\data");
    EXPECT_NE(stored.substr(0, 2), "MZ") << size;
    // min keeps the probe within range, since the data can be as short as 2 bytes; longer data is
    // probed by its first 64 bytes.
    EXPECT_EQ(stored.find(original.substr(0, std::min<size_t>(original.size(), 64))), std::string::npos);
    auto in = files.openForReading("C:\\q\\data");
    quarantine::StoredBytesReader reader(*in);
    std::string back(original.size(), '\0');
    ASSERT_TRUE(reader.read(back.data(), back.size())) << size;
    EXPECT_EQ(back, original) << size;
    char more;
    EXPECT_FALSE(reader.read(&more, 1)) << "nothing after the end";
  }
}

// The stored form cut to half its length must make a full-size read fail rather than hand out part
// of the bytes.
TEST(StoredBytes, ADamagedCopyIsReportedNotHandedOut) {
  fakes::FakeFileSystem files;
  files.addFolder("C:\\q");
  const std::string original = randomBytes(5000, 7);
  {
    auto out = files.createFile("C:\\q\\data");
    quarantine::StoredBytesWriter writer(*out);
    ASSERT_TRUE(writer.add(original.data(), original.size()) && writer.finish());
  }
  std::string stored = files.content("C:\\q\\data");
  files.deleteFile("C:\\q\\data");
  files.addFileWithContent("C:\\q\\data", stored.substr(0, stored.size() / 2));
  auto in = files.openForReading("C:\\q\\data");
  quarantine::StoredBytesReader reader(*in);
  std::string back(original.size(), '\0');
  EXPECT_FALSE(reader.read(back.data(), back.size()));
}

// Takes a hidden file and checks its listed record: size, a 32-character MD5, the harness time,
// and one folder entry named by the id. After the original folder is removed, restore brings back
// the bytes, times and attributes and leaves the quarantine empty.
TEST(Quarantine, AFileGoesInAndComesBackWithItsBytesTimesAndAttributes) {
  Harness h;
  auto q = h.make();
  const std::string bytes = randomBytes(3000, 1);
  // Added read-only first; the read-only bit is cleared below because a read-only file ends as
  // NotRemoved.
  h.files.addFileWithContent("C:\\악성\\evil.exe", bytes, platform::kAttributeReadOnly | platform::kAttributeHidden);
  h.files.setFileTimes("C:\\악성\\evil.exe", {111, 222, 333});
  h.files.setAttributes("C:\\악성\\evil.exe", platform::kAttributeHidden);  // removable
  // takeFile returns an outcome and the id of the new item.
  const auto taken = q.takeFile(kFinding, "C:\\악성\\evil.exe");
  ASSERT_EQ(taken.outcome, TakeOutcome::Taken);
  EXPECT_FALSE(h.files.exists("C:\\악성\\evil.exe"));
  const auto listed = q.list();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].id, taken.id);
  EXPECT_EQ(listed[0].name, "트로이.가짜");
  EXPECT_EQ(listed[0].size, 3000u);
  // 32 characters is the hex length of an MD5 digest.
  EXPECT_EQ(listed[0].md5.size(), 32u);
  EXPECT_EQ(listed[0].time, h.now);
  EXPECT_EQ(h.folderNames(), (std::vector<std::string>{taken.id}));

  h.files.deleteFile("C:\\악성");
  h.files.removeFolder("C:\\악성");  // the folder is made again
  std::string reason;
  // restore puts its reason in the out parameter, which is printed on failure.
  ASSERT_EQ(q.restore(taken.id, &reason), RestoreOutcome::Restored) << reason;
  EXPECT_EQ(h.files.content("C:\\악성\\evil.exe"), bytes);
  EXPECT_EQ(h.files.fileTimes("C:\\악성\\evil.exe"), (platform::FileTimes{111, 222, 333}));
  EXPECT_EQ(*h.files.attributes("C:\\악성\\evil.exe"), platform::kAttributeHidden);
  EXPECT_TRUE(q.list().empty());
  EXPECT_TRUE(h.folderNames().empty());
  // A second restore of the same id finds nothing and answers Unknown.
  EXPECT_EQ(q.restore(taken.id, &reason), RestoreOutcome::Unknown);
}

// After each take, something new is put in the original place. restore must answer Refused, name
// the file in its reason, keep the new content and keep both items. remove then deletes one item
// once, and a second remove of that id returns false.
TEST(Quarantine, RestoreNeverOverwritesWhatIsThereNow) {
  Harness h;
  auto q = h.make();
  h.files.addFileWithContent("C:\\a\\x.exe", "old");
  h.store.writeString(hkcu, "Software\\Bad", "run", "evil");
  const auto file = q.takeFile(kFinding, "C:\\a\\x.exe");
  const auto value = q.takeRegistryValue(kFinding, hkcu, "Software\\Bad", "run");
  h.files.addFileWithContent("C:\\a\\x.exe", "new");
  h.store.writeString(hkcu, "Software\\Bad", "run", "mine");
  std::string reason;
  EXPECT_EQ(q.restore(file.id, &reason), RestoreOutcome::Refused);
  EXPECT_NE(reason.find("C:\\a\\x.exe"), std::string::npos) << reason;
  EXPECT_EQ(q.restore(value.id, &reason), RestoreOutcome::Refused);
  EXPECT_EQ(h.files.content("C:\\a\\x.exe"), "new");
  EXPECT_EQ(h.store.readString(hkcu, "Software\\Bad", "run", ""), "mine");
  EXPECT_EQ(q.list().size(), 2u);
  EXPECT_TRUE(q.remove(file.id));
  EXPECT_FALSE(q.remove(file.id));
  EXPECT_EQ(q.list().size(), 1u);
}

// A folder tree with nested, empty and zero-length entries and a key tree with a default binary
// value, a DWORD and an empty subkey both go out and come back. Contents, folder times, value
// types and data must then match.
TEST(Quarantine, FolderTreesAndKeyTreesComeBackExactly) {
  Harness h;
  auto q = h.make();
  h.files.addFileWithContent("C:\\Bad\\a.exe", randomBytes(100, 2));
  h.files.addFileWithContent("C:\\Bad\\Sub\\Deeper\\b.dll", randomBytes(70000, 3));
  h.files.addFileWithContent("C:\\Bad\\Sub\\empty.txt", "");
  h.files.addFolder("C:\\Bad\\Empty");
  h.files.setFileTimes("C:\\Bad\\Sub", {5, 6, 7});
  auto& reg = h.registry;
  h.store.writeString(hkcu, "Software\\Bad\\Sub", "s", "텍스트");
  {
    platform::ScopedKey key(reg);
    ASSERT_EQ(key.create(hkcu, "Software\\Bad", platform::RegistryAccess::Full), 0);
    // The empty value name is the key's default value, here three binary bytes that start with
    // NUL.
    reg.setValue(key.get(), "", platform::kRegBinary, std::string("\0\x01\x02", 3));
    reg.setValue(key.get(), "n", platform::kRegDword, std::string("\x2A\0\0\0", 4));
  }
  h.store.createKey(hkcu, "Software\\Bad\\Empty\\Key");
  const auto tree = [&] {
    std::vector<std::string> out;
    for (const char* p : {"C:\\Bad\\a.exe", "C:\\Bad\\Sub\\Deeper\\b.dll", "C:\\Bad\\Sub\\empty.txt"})
      out.push_back(h.files.exists(p) ? h.files.content(p) : "<none>");
    out.push_back(h.files.exists("C:\\Bad\\Empty") ? "empty folder" : "<none>");
    return out;
  };
  const auto before = tree();
  const auto folder = q.takeFolder(kFinding, "C:\\Bad");
  const auto key = q.takeRegistryKey(kFinding, hkcu, "Software\\Bad");
  ASSERT_EQ(folder.outcome, TakeOutcome::Taken);
  ASSERT_EQ(key.outcome, TakeOutcome::Taken);
  EXPECT_FALSE(h.files.exists("C:\\Bad"));
  EXPECT_FALSE(h.store.keyExists(hkcu, "Software\\Bad"));
  // 70100 is 100 plus 70000 bytes from the two files; the empty file adds nothing.
  EXPECT_EQ(q.find(folder.id)->size, 70100u);
  std::string reason;
  ASSERT_EQ(q.restore(folder.id, &reason), RestoreOutcome::Restored) << reason;
  ASSERT_EQ(q.restore(key.id, &reason), RestoreOutcome::Restored) << reason;
  EXPECT_EQ(tree(), before);
  EXPECT_EQ(h.files.fileTimes("C:\\Bad\\Sub"), (platform::FileTimes{5, 6, 7}));
  EXPECT_EQ(h.store.readString(hkcu, "Software\\Bad\\Sub", "s", ""), "텍스트");
  EXPECT_TRUE(h.store.keyExists(hkcu, "Software\\Bad\\Empty\\Key"));
  platform::ScopedKey opened(reg);
  ASSERT_EQ(opened.open(hkcu, "Software\\Bad", platform::RegistryAccess::Read), 0);
  uint32_t type = 0;
  std::string data;
  ASSERT_EQ(reg.queryValue(opened.get(), "n", 100, &type, &data), 0);
  EXPECT_EQ(type, platform::kRegDword);
  EXPECT_EQ(data, std::string("\x2A\0\0\0", 4));
  ASSERT_EQ(reg.queryValue(opened.get(), "", 100, &type, &data), 0);
  EXPECT_EQ(data, std::string("\0\x01\x02", 3));
}

// Three failures, each leaving the source in place and nothing in the quarantine folder: too
// little free space gives NotStored, a read-only file gives NotRemoved, and a missing file gives
// NothingThere.
TEST(Quarantine, AFileThatCannotBeStoredOrRemovedStaysAndNothingIsLeftBehind) {
  Harness h;
  auto q = h.make();
  h.files.addFileWithContent("C:\\a\\big.exe", randomBytes(50000, 4));
  h.files.addFileWithContent("C:\\a\\ro.exe", "x", platform::kAttributeReadOnly);
  h.files.addFolder(kFolder);
  h.files.setFreeSpace(1000);  // the compressed random bytes do not fit
  EXPECT_EQ(q.takeFile(kFinding, "C:\\a\\big.exe").outcome, TakeOutcome::NotStored);
  // Free space is made unlimited again, so the next failure comes from the read-only bit alone.
  h.files.setFreeSpace(UINT64_MAX);
  EXPECT_EQ(q.takeFile(kFinding, "C:\\a\\ro.exe").outcome, TakeOutcome::NotRemoved);
  EXPECT_EQ(q.takeFile(kFinding, "C:\\a\\none.exe").outcome, TakeOutcome::NothingThere);
  EXPECT_EQ(h.files.content("C:\\a\\big.exe").size(), 50000u);
  EXPECT_TRUE(h.files.exists("C:\\a\\ro.exe"));
  EXPECT_TRUE(h.folderNames().empty());
}

// Worked times: the first item is taken at 1700000000 and the second 89 days later. The clock then
// moves one day and a second, so the first is 90 days and 1 second old and the second 1 day and 1
// second. removeOlderThan(90) removes only the first and returns 1.
TEST(Quarantine, ItemsOlderThanTheRetentionPeriodAreRemoved) {
  Harness h;
  auto q = h.make();
  h.files.addFileWithContent("C:\\a\\old.exe", "1");
  h.files.addFileWithContent("C:\\a\\new.exe", "2");
  q.takeFile(kFinding, "C:\\a\\old.exe");
  h.now += 89 * 86400;
  const auto young = q.takeFile(kFinding, "C:\\a\\new.exe");
  h.now += 86400 + 1;  // the first is 90 days and a second old
  EXPECT_EQ(q.removeOlderThan(90), 1u);
  ASSERT_EQ(q.list().size(), 1u);
  EXPECT_EQ(q.list()[0].id, young.id);
}

// The work is stopped at every step in turn, as a killed process stops; the
// next start recovers. Every item is then either where it was, whole, or in
// the quarantine, and what is in the quarantine comes back whole.
TEST(Quarantine, KilledAtAnyStepNothingIsLost) {
  // stop counts up from 1, and each round stops the work one step later, until a round runs to its
  // end without Killed.
  for (int stop = 1;; ++stop) {
    // A fresh harness in each round makes every stop point start from the same files and keys with
    // a step count of zero.
    Harness h;
    h.files.addFileWithContent("C:\\a\\evil.exe", randomBytes(2000, 5));
    h.files.addFileWithContent("C:\\Bad\\x.dll", randomBytes(300, 6));
    h.files.addFileWithContent("C:\\Bad\\Sub\\y.txt", "y");
    h.store.writeString(hkcu, "Software\\Run", "bad", "evil.exe");
    h.store.writeString(hkcu, "Software\\Bad\\Sub", "v", "1");
    h.store.writeString(hkcu, "Software\\Bad", "w", "2");
    const std::vector<std::string> files = {"C:\\a\\evil.exe", "C:\\Bad\\x.dll", "C:\\Bad\\Sub\\y.txt"};
    std::vector<std::string> contents;
    for (const auto& f : files) contents.push_back(h.files.content(f));

    h.stopAtStep = stop;
    bool killed = false;
    try {
      auto q = h.make();
      q.takeFile(kFinding, "C:\\a\\evil.exe");
      q.takeFolder(kFinding, "C:\\Bad");
      q.takeRegistryValue(kFinding, hkcu, "Software\\Run", "bad");
      q.takeRegistryKey(kFinding, hkcu, "Software\\Bad");
      // The restores too can be killed.
      std::string reason;
      for (const auto& r : q.list()) q.restore(r.id, &reason);
    } catch (const Killed&) {
      killed = true;
    }
    // Clearing stopAtStep lets the recovering Quarantine run every step.
    h.stopAtStep = 0;
    auto q = h.make();
    // recover settles the half-done work before anything is listed or restored.
    q.recover();
    const auto kept = q.list();
    // Counts the items of one kind that are held; a kind held twice fails the checks below.
    const auto inQuarantine = [&](ItemKind kind) {
      return std::count_if(kept.begin(), kept.end(), [&](const auto& r) { return r.kind == kind; });
    };
    // Each item is in exactly one place.
    EXPECT_NE(h.files.exists("C:\\a\\evil.exe"), inQuarantine(ItemKind::File) == 1) << "step " << stop;
    EXPECT_NE(h.files.exists("C:\\Bad"), inQuarantine(ItemKind::Folder) == 1) << "step " << stop;
    EXPECT_NE(h.store.valueExists(hkcu, "Software\\Run", "bad"), inQuarantine(ItemKind::RegistryValue) == 1)
        << "step " << stop;
    EXPECT_NE(h.store.keyExists(hkcu, "Software\\Bad"), inQuarantine(ItemKind::RegistryKey) == 1)
        << "step " << stop;
    // A name holding a dot is not taken as an item, so none may survive recover.
    for (const std::string& name : h.folderNames())
      EXPECT_EQ(name.find('.'), std::string::npos) << "step " << stop << ": " << name;
    // Everything comes back whole.
    std::string reason;
    // Restoring everything that is held must bring back all content, whether the round was killed
    // during a take or a restore.
    for (const auto& r : kept) EXPECT_EQ(q.restore(r.id, &reason), RestoreOutcome::Restored) << reason;
    for (size_t i = 0; i < files.size(); ++i)
      EXPECT_EQ(h.files.content(files[i]), contents[i]) << "step " << stop << " " << files[i];
    EXPECT_EQ(h.store.readString(hkcu, "Software\\Run", "bad", ""), "evil.exe") << "step " << stop;
    EXPECT_EQ(h.store.readString(hkcu, "Software\\Bad\\Sub", "v", ""), "1") << "step " << stop;
    EXPECT_EQ(h.store.readString(hkcu, "Software\\Bad", "w", ""), "2") << "step " << stop;
    if (!killed) break;  // the whole work ran: every step has been a stopping point
    // Bounds the loop at 500 rounds in case the work never runs to its end.
    ASSERT_LT(stop, 500);
  }
}

TEST(ProtectedItems, Table) {
  // Built with a list of protected folders, a callback that marks extra files as protected, and a
  // callback that turns a short path into its long form before matching.
  const quarantine::ProtectedItems rule({"C:\\Windows", "C:\\Program Files\\Torvane\\", "C:\\ProgramData\\Torvane\\Quarantine"},
                                        [](const std::string& p) { return p == "C:\\Windows\\sfc-says.dll"; },
                                        [](const std::string& p) { return p == "C:\\WINDOW~1\\SYSTEM32\\NTDLL.DLL" ? "C:\\Windows\\System32\\ntdll.dll" : p; });
  struct FileCase {
    const char* path;
    bool folder;
    bool isProtected;
  };
  // System DLLs and drivers under System32, SysWOW64 and WinSxS are protected, and so are
  // explorer.exe directly in Windows and anything under the program or quarantine folder. A
  // matching name elsewhere, an unknown name in System32 or an extra suffix is not enough. Folders
  // are protected when they are a drive root, a listed folder or one of its parents, or lie below
  // System32 or the program folder.
  const FileCase files[] = {
      {"C:\\Windows\\System32\\kernel32.dll", false, true},
      {"c:\\WINDOWS\\system32\\ADVAPI32.DLL", false, true},
      {"C:\\Windows\\SysWOW64\\ntdll.dll", false, true},
      {"C:\\Windows\\System32\\drivers\\ntfs.sys", false, true},
      {"C:\\Windows\\WinSxS\\amd64_x\\comctl32.dll", false, true},
      {"C:\\WINDOW~1\\SYSTEM32\\NTDLL.DLL", false, true},  // a short name
      {"C:\\Windows\\sfc-says.dll", false, true},
      {"C:\\Windows\\System32\\evil.exe", false, false},
      {"C:\\Windows\\explorer.exe", false, true},
      {"C:\\Windows\\evil.exe", false, false},
      {"C:\\Windows\\Web\\explorer.exe", false, false},
      {"C:\\Temp\\kernel32.dll", false, false},  // the name alone is not enough
      {"C:\\Windows\\System32\\kernel32.dll.bak", false, false},
      {"C:\\Program Files\\Torvane\\torvane.exe", false, true},
      {"C:\\Program Files\\TorvaneX\\x.exe", false, false},
      {"C:\\ProgramData\\Torvane\\Quarantine\\1\\data", false, true},
      {"C:\\Windows\\System32", true, true},
      {"C:\\Windows\\System32\\Tasks\\Bad", true, true},
      {"C:\\Windows", true, true},
      {"C:\\", true, true},
      {"D:\\", true, true},
      {"C:\\Program Files", true, true},
      {"C:\\ProgramData", true, true},
      {"C:\\Program Files\\Torvane\\sub", true, true},
      {"C:\\Windows\\Temp\\bad", true, false},
      {"C:\\Program Files\\Bad", true, false},
  };
  for (const FileCase& c : files)
    EXPECT_EQ(c.folder ? rule.isProtectedFolder(c.path) : rule.isProtectedFile(c.path), c.isProtected) << c.path;

  struct KeyCase {
    platform::RootKey root;
    const char* key;
    bool isProtected;
  };
  const auto hklm = platform::RootKey::LocalMachine;
  // Roots, top keys such as SOFTWARE and CLSID, and listed system keys are protected, with case
  // and a trailing backslash ignored. Keys below them, such as Run, and unknown software keys are
  // not.
  const KeyCase keys[] = {
      {hklm, "", true},
      {hklm, "SOFTWARE", true},
      {hklm, "SYSTEM\\CurrentControlSet", true},
      {hklm, "software\\Microsoft\\", true},
      {hklm, "SOFTWARE\\Torvane_KOR", true},
      {hklm, "SOFTWARE\\WOW6432Node\\Microsoft", true},
      {hklm, "SOFTWARE\\Bad\\Sub", false},
      {hklm, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", false},
      {hkcu, "", true},
      {hkcu, "Software", true},
      {hkcu, "Software\\Bad", false},
      {platform::RootKey::ClassesRoot, "CLSID", true},
  };
  for (const KeyCase& c : keys) EXPECT_EQ(rule.isProtectedKey(c.root, c.key), c.isProtected) << c.key;
}

}  // namespace
