// Detection and trust rules of the agent, and the hand-over of findings one
// at a time, against an in-memory registry.
#include "agent/detection.h"
#include "agent/agent_change_handler.h"
#include "agent/path_key.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "fakes/fake_registry.h"
#include "fakes/recorded_history.h"
#include "settings/key_layout.h"

namespace {

using agent::AgentChannel;
using agent::AgentDetection;
using agent::DetectionTable;
using agent::FileAlert;
using agent::DetectionRow;
namespace ch = agent::channel;

// Records every post as a (window, message) pair, so tests can count raised alerts and check which
// window each one targeted.
struct Posts : agent::AlertPoster {
  void post(intptr_t window, unsigned message) override { posted.push_back({window, message}); }
  std::vector<std::pair<intptr_t, unsigned>> posted;
};
// Returns nullopt for any path missing from sizes, which stands for a file that vanished before
// its check. longPath returns the path unchanged unless longNames maps it, so only short names
// registered by a test get expanded.
struct Sizes : agent::FileSizes {
  std::optional<uint64_t> sizeOf(const std::string& path) override {
    const auto it = sizes.find(path);
    if (it == sizes.end()) return std::nullopt;
    return it->second;
  }
  std::string longPath(const std::string& path) override {
    const auto it = longNames.find(path);
    return it == longNames.end() ? path : it->second;
  }
  std::map<std::string, uint64_t> sizes;
  std::map<std::string, std::string> longNames;
};

const std::string kUserRun = "#HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// Builds an Added start-up event. The time defaults to "t" and the marker to the current-user Run
// key, so most cases pass only a name and data.
agent::StartupEvent added(const std::string& name, const std::string& data,
                          const std::string& marker = kUserRun, const std::string& time = "t") {
  return {agent::StartupChange{agent::StartupChange::Kind::Added, name, data}, time, marker};
}
// Same shape with the Changed kind. A change never raises an alert; once no alert waits, it only
// writes its text to the channel.
agent::StartupEvent changed(const std::string& name, const std::string& data,
                            const std::string& marker = kUserRun, const std::string& time = "t") {
  return {agent::StartupChange{agent::StartupChange::Kind::Changed, name, data}, time, marker};
}
// Keeps every logged line in order, so tests can check the last one, such as the drop notice after
// a flood.
struct Log : agent::AgentLog {
  void logLine(const std::string& line) override { lines.push_back(line); }
  std::vector<std::string> lines;
};

// Members are constructed in declaration order: registry, then store over it, then channel and
// trust over store. Reordering them would build a layer on an unconstructed one. The constructor
// publishes window 4242, so every post targets 4242.
class Detection : public ::testing::Test {
 protected:
  Detection() { channel.publishMainWindow(4242); }

  // emplace destroys any earlier AgentDetection and builds a new one. Table loops can therefore
  // start each case with fresh rows, while channel, trust, posts and history carry over unless
  // reset.
  AgentDetection& make(std::vector<DetectionRow> rows, size_t maxStartupBytes = agent::kMaxQueuedStartupBytes) {
    detection.emplace(DetectionTable(std::move(rows)), channel, trust, posts, sizes, log, maxStartupBytes);
    detection->setHistory(&history);
    return *detection;
  }
  // Reads one named channel value as text; file and start-up flags read "1" or "0".
  std::string value(const char* name) { return channel.read(name); }
  // What the main program does on every answer.
  void answer() { channel.clearPendingFlags(); }

  fakes::FakeRegistry registry;
  settings::RegistryStore store{registry};
  AgentChannel channel{store};
  agent::TrustedZone trust{store};
  Posts posts;
  Sizes sizes;
  Log log;
  fakes::RecordedHistory history;
  // Optional, so each test can build the detection with its own rows and byte limit through make.
  std::optional<AgentDetection> detection;
};

// Each case uses a one-row table. An alert means exactly one post and kFile set to "1"; no alert
// means neither.
TEST_F(Detection, FileRulesTable) {
  struct Case {
    const char* what;
    std::string rowPath, rowSize;
    std::string filePath;
    std::optional<uint64_t> fileSize;
    bool alert;
  };
  const Case cases[] = {
      {"default size matches any size", "C:\\a.exe", "default", "C:\\a.exe", 77, true},
      {"default size matches a vanished file", "C:\\a.exe", "default", "C:\\a.exe", std::nullopt, true},
      {"numeric size matches that size", "C:\\a.exe", "1536", "C:\\a.exe", 1536, true},
      {"numeric size rejects another size", "C:\\a.exe", "1536", "C:\\a.exe", 1537, false},
      {"numeric size rejects a vanished file", "C:\\a.exe", "0", "C:\\a.exe", std::nullopt, false},
      {"letter case differs, as Windows ignores it", "C:\\Evil4.exe", "default", "C:\\EVIL4.EXE", 1, true},
      {"letter case of a non-ASCII name", "C:\\Ärger.exe", "default", "C:\\ÄRGER.EXE", 1, true},
      {"a short name of the listed path", "C:\\Program Files\\a.exe", "default", "C:\\PROGRA~1\\a.exe", 1, true},
      {"another name", "C:\\a.exe", "default", "C:\\b.exe", 1, false},
      {"sizes past 2 GiB are not cut to 32 bits", "C:\\big", "3000000000", "C:\\big", 3000000000u, true},
  };
  // Registered once before the loop, so the short spelling "C:\\PROGRA~1\\a.exe" resolves to the
  // listed long path in its case.
  sizes.longNames["C:\\PROGRA~1\\a.exe"] = "C:\\Program Files\\a.exe";
  for (const Case& c : cases) {
    // Clears the posts and pending flags left by the previous case. Without answer(), an
    // unanswered alert from one case would hold back the next case's alert.
    posts.posted.clear();
    answer();
    sizes.sizes.clear();
    // Leaving no size entry makes sizeOf return nullopt, which is the vanished-file case. A
    // "default" row still matches it; a numeric row, even "0", does not.
    if (c.fileSize) sizes.sizes[c.filePath] = *c.fileSize;
    AgentDetection& d = make({DetectionRow{c.rowPath, c.rowSize, "Trojan.X"}});
    // onFileAdded only notes the file; matching against the table waits for checkPendingFiles.
    d.onFileAdded(c.filePath, "2008.03.15, 14:05:09");
    d.checkPendingFiles();
    EXPECT_EQ(posts.posted.size(), c.alert ? 1u : 0u) << c.what;
    EXPECT_EQ(value(ch::kFile), c.alert ? "1" : "0") << c.what;
  }
}

TEST_F(Detection, NewFileWritesCheckTimeAndPathThenAlertPayload) {
  sizes.sizes["C:\\x\\evil.exe"] = 10;
  AgentDetection& d = make({DetectionRow{"C:\\x\\evil.exe", "10", "Trojan.Evil"}});
  d.onFileAdded("C:\\x\\evil.exe", "2008.03.15, 14:05:09");
  // Both values are written at once on the add, before any check runs.
  EXPECT_EQ(value(ch::kFileCheck), "1");
  EXPECT_EQ(value(ch::kFileObject), "C:\\x\\evil.exe");
  EXPECT_TRUE(posts.posted.empty());  // nothing before the timer's check
  d.checkPendingFiles();
  // The payload is time, row name, path, and the row's size text. With a "default" row the last
  // field reads "default", not the file's size.
  EXPECT_EQ(channel.readFileAlert(),
            (FileAlert{"2008.03.15, 14:05:09", "Trojan.Evil", "C:\\x\\evil.exe", "10"}));
  ASSERT_EQ(posts.posted.size(), 1u);
  EXPECT_EQ(posts.posted[0], (std::pair<intptr_t, unsigned>{4242, agent::kWmAgentAlert}));
  // Not answered: later ticks raise nothing more for the same file.
  d.checkPendingFiles();
  d.checkPendingFiles();
  EXPECT_EQ(posts.posted.size(), 1u);
}

TEST_F(Detection, EveryFileOfABurstIsCheckedAndEveryAlertShowsItsOwnItem) {
  std::vector<DetectionRow> rows;
  // Lists bad0 to bad4. The loop below adds one each at i = 0, 200, 400, 600 and 800, among 1000
  // unlisted files: 1005 files in one period.
  for (int i = 0; i < 5; ++i) rows.push_back({std::string("C:\\b\\bad") + std::to_string(i), "default", std::string("N") + std::to_string(i)});
  AgentDetection& d = make(rows);
  for (int i = 0; i < 1000; ++i) {
    d.onFileAdded(std::string("C:\\b\\ok") + std::to_string(i), "t");
    if (i % 200 == 0) d.onFileAdded(std::string("C:\\b\\bad") + std::to_string(i / 200), "t");
  }
  d.checkPendingFiles();
  EXPECT_EQ(d.counters().filesChecked, 1005u);
  std::vector<std::string> shown;
  // Each round, a new post means the alert window would start, so its payload is read and then
  // answered. deliverNextFinding then hands over the next queued finding. Ten rounds bound the
  // loop if delivery stalls.
  for (int round = 0; round < 10 && shown.size() < 5; ++round) {
    if (posts.posted.size() > shown.size()) {
      shown.push_back(channel.readFileAlert().path);  // what the alert window reads at its start
      answer();
    }
    d.deliverNextFinding();
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"C:\\b\\bad0", "C:\\b\\bad1", "C:\\b\\bad2",
                                             "C:\\b\\bad3", "C:\\b\\bad4"}));
}

TEST_F(Detection, WhileAnAlertWaitsNewFilesLeaveItsPayloadAlone) {
  AgentDetection& d = make({DetectionRow{"C:\\x\\evil.exe", "default", "Trojan.Evil"}});
  d.onFileAdded("C:\\x\\evil.exe", "2008.03.15, 14:05:09");
  d.checkPendingFiles();
  const FileAlert raised{"2008.03.15, 14:05:09", "Trojan.Evil", "C:\\x\\evil.exe", "default"};
  ASSERT_EQ(channel.readFileAlert(), raised);
  for (int tick = 0; tick < 3; ++tick) {
    for (int i = 0; i < 50; ++i)
      d.onFileAdded("C:\\x\\new" + std::to_string(tick) + "_" + std::to_string(i), "2008.03.15, 14:05:10");
    d.checkPendingFiles();
    // Fifty unlisted files per tick, three ticks: the waiting alert's payload must survive all of
    // them.
    EXPECT_EQ(channel.readFileAlert(), raised) << "tick " << tick;  // what the alert window reads
  }
  // Answered: the channel shows the newest new file again.
  answer();
  d.checkPendingFiles();
  EXPECT_EQ(value(ch::kFileCheck), "1");
  // After the answer, the check writes the newest pending file: the last of tick 2 is new2_49.
  // Nothing listed was added, so the post count stays at one.
  EXPECT_EQ(value(ch::kFileObject), "C:\\x\\new2_49");
  EXPECT_EQ(posts.posted.size(), 1u);
}

TEST_F(Detection, ABurstIsNotedOncePerCheckWithItsNewestFile) {
  AgentDetection& d = make({});
  for (int i = 0; i < 1000; ++i) d.onFileAdded("C:\\b\\f" + std::to_string(i), "t");
  // The first add of a check period writes at once; later adds in the same period wait for the
  // check, which writes the newest.
  EXPECT_EQ(value(ch::kFileObject), "C:\\b\\f0");  // the first of the period, at once
  d.checkPendingFiles();
  EXPECT_EQ(value(ch::kFileObject), "C:\\b\\f999");
  EXPECT_EQ(d.counters().filesChecked, 1000u);
}

TEST_F(Detection, APathListedTwiceRaisesOneAlertPerRowInTableOrder) {
  AgentDetection& d = make({DetectionRow{"C:\\p", "default", "Second"},
                            DetectionRow{"C:\\q", "default", "Other"},
                            DetectionRow{"C:\\p", "default", "First"}});
  d.onFileAdded("C:\\p", "t");
  d.checkPendingFiles();
  // "C:\\p" matches rows 0 and 2, raised in table order: "Second" first, then "First" after an
  // answer. Once a finding is raised, kFileObject holds its row name.
  EXPECT_EQ(value(ch::kFileObject), "Second");
  answer();
  d.deliverNextFinding();
  EXPECT_EQ(value(ch::kFileObject), "First");
  EXPECT_EQ(posts.posted.size(), 2u);
}

// Trust matching differs from table matching: the path is compared with letter case, so
// "C:\\T.exe" does not trust "C:\\t.exe". A numeric trusted size must equal the size text.
TEST_F(Detection, TrustRules) {
  struct Case {
    const char* what;
    std::string trustedPath, trustedSize;
    uint64_t fileSize;
    bool trusted;
  };
  const Case cases[] = {
      {"trusted with default, any size", "C:\\t.exe", "default", 999, true},
      {"trusted at its size", "C:\\t.exe", "5", 5, true},
      {"trusted at another size", "C:\\t.exe", "6", 5, false},
      {"path differs in case", "C:\\T.exe", "default", 5, false},
  };
  for (const Case& c : cases) {
    // Deletes the whole trust key tree. The tested entry is then written between two neighbours,
    // so the lookup must find it among other entries and not just as the only one.
    store.deleteKey(keys::kRoot, keys::kConfidenceFile, true);
    trust.trustFile("C:\\other.exe", "default");
    trust.trustFile(c.trustedPath, c.trustedSize);
    trust.trustFile("C:\\zzz.exe", "default");
    EXPECT_EQ(trust.isFileTrusted("C:\\t.exe", std::to_string(c.fileSize)), c.trusted) << c.what;
  }
}

TEST_F(Detection, TwoTrustedFilesBothSuppressTheirAlerts) {
  trust.trustFile("C:\\one", "default");
  trust.trustFile("C:\\two", "default");
  AgentDetection& d = make({DetectionRow{"C:\\one", "default", "A"}, DetectionRow{"C:\\two", "default", "B"}});
  d.onFileAdded("C:\\one", "t");
  d.onFileAdded("C:\\two", "t");
  d.checkPendingFiles();
  EXPECT_TRUE(posts.posted.empty());
  EXPECT_EQ(value(ch::kFile), "0");
  // The verdict stays true after trusted files suppressed their alerts, until resetTrustVerdict
  // clears it.
  EXPECT_TRUE(d.trustVerdict());
  d.resetTrustVerdict();
  EXPECT_FALSE(d.trustVerdict());
}

TEST_F(Detection, ATrustedFileDoesNotCancelAnUnansweredAlert) {
  trust.trustFile("C:\\fine", "default");
  AgentDetection& d = make({DetectionRow{"C:\\bad", "default", "A"}, DetectionRow{"C:\\fine", "default", "B"}});
  d.onFileAdded("C:\\bad", "t");
  d.checkPendingFiles();
  d.onFileAdded("C:\\fine", "t");
  d.checkPendingFiles();
  // The pending "C:\\bad" alert keeps kFile at "1" even though a later check met only a trusted
  // file.
  EXPECT_EQ(value(ch::kFile), "1");
}

TEST_F(Detection, AnItemTrustedWhileQueuedIsNotRaised) {
  // Two rows for one path: the first finding is raised, the second is queued.
  AgentDetection& d = make({DetectionRow{"C:\\p", "default", "One"}, DetectionRow{"C:\\p", "default", "Two"}});
  d.onFileAdded("C:\\p", "t");
  d.checkPendingFiles();
  trust.trustFile("C:\\p", "default");  // the user's answer to the first alert
  answer();
  d.deliverNextFinding();
  // Trust is checked again when a queued finding is delivered, so "Two" is dropped once the user
  // trusted the path.
  EXPECT_EQ(posts.posted.size(), 1u);
}

TEST_F(Detection, AFloodOfRunValuesNeverPushesOutAListedFile) {
  std::vector<DetectionRow> rows;
  for (int i = 0; i < 5; ++i) rows.push_back({std::string("C:\\f") + std::to_string(i), "default", "N"});
  // A 4096-byte limit on queued start-up findings. "First" is raised at once, so the flood queues
  // behind it until the limit drops almost all of it.
  AgentDetection& d = make(rows, /*maxStartupBytes=*/4096);
  d.onStartupEvent(added("First", "C:\\first.exe"));  // raised at once: the alert waits
  for (int i = 0; i < 10000; ++i) d.onStartupEvent(added("Flood" + std::to_string(i), "C:\\x.exe"));
  for (int i = 0; i < 5; ++i) d.onFileAdded(std::string("C:\\f") + std::to_string(i), "t");
  d.checkPendingFiles();
  EXPECT_GT(d.counters().findingsDropped, 9900u);
  EXPECT_LT(d.queuedFindings(), 100u);
  // Each dropped finding is logged with its name, so the last line names the last value of the
  // flood.
  EXPECT_EQ(log.lines.back(), "Alert queue full, finding dropped: Flood9999");
  // Answered one by one: every listed file is raised, after the start-up
  // findings that fitted before them.
  std::vector<std::string> files;
  // At most 200 answers. Each delivers one queued finding, and the file alerts are collected in
  // the order they appear.
  for (int round = 0; round < 200 && d.queuedFindings() > 0; ++round) {
    answer();
    d.deliverNextFinding();
    // kFileName holds the listed path while a file alert is up.
    if (value(ch::kFile) == "1") files.push_back(value(ch::kFileName));
  }
  EXPECT_EQ(files, (std::vector<std::string>{"C:\\f0", "C:\\f1", "C:\\f2", "C:\\f3", "C:\\f4"}));
}

TEST_F(Detection, AListedFileMadeAgainAndAgainWaitsOnce) {
  AgentDetection& d = make({DetectionRow{"C:\\p", "default", "P"}, DetectionRow{"C:\\q", "default", "Q"}});
  d.onFileAdded("C:\\q", "t");
  d.checkPendingFiles();  // raised, not answered
  // While the "C:\\q" alert waits, adding and checking "C:\\p" 1000 times leaves only one queued
  // finding for it.
  for (int i = 0; i < 1000; ++i) {
    d.onFileAdded("C:\\p", "t");
    d.checkPendingFiles();
  }
  EXPECT_EQ(d.queuedFindings(), 1u);
}

TEST_F(Detection, AListedPathCheckedAgainWhenItChanges) {
  // "evil.exe" is listed only at size 12; "any.exe" matches any size.
  AgentDetection& d = make({DetectionRow{"C:\\d\\evil.exe", "12", "Sized"}, DetectionRow{"C:\\d\\any.exe", "default", "Any"}});
  // Made empty, then written to the listed size.
  sizes.sizes["C:\\d\\evil.exe"] = 0;
  // At size 0 the sized row does not match, so nothing is raised. The path still counts for
  // rechecks because it is listed.
  d.onFileAdded("C:\\d\\evil.exe", "t0");
  d.checkPendingFiles();
  EXPECT_TRUE(posts.posted.empty());
  sizes.sizes["C:\\d\\evil.exe"] = 12;
  // A recheck notes the file again. Two notices with the same time give one check and one alert
  // stamped "t1".
  d.recheck("C:\\d\\evil.exe", "t1");
  d.recheck("C:\\d\\evil.exe", "t1");  // several change notices: one check
  d.checkPendingFiles();
  ASSERT_EQ(posts.posted.size(), 1u);
  EXPECT_EQ(channel.readFileAlert(), (FileAlert{"t1", "Sized", "C:\\d\\evil.exe", "12"}));
  answer();
  // More changes of the same file at the same size give nothing more; nor
  // do changes of a file of an any-size row once it was raised.
  d.recheck("C:\\d\\evil.exe", "t2");
  // "any.exe" is raised here, post 2. Its recheck at t3 after the answer gives nothing, like the
  // same-size recheck of "evil.exe" at t2.
  d.onFileAdded("C:\\d\\any.exe", "t2");
  d.checkPendingFiles();
  answer();
  d.recheck("C:\\d\\any.exe", "t3");
  d.checkPendingFiles();
  EXPECT_EQ(posts.posted.size(), 2u);
  // Gone and made again: new again. An unlisted path is not checked.
  d.forgetTree("C:\\d");
  d.recheck("C:\\d\\evil.exe", "t4");
  d.recheck("C:\\d\\other.exe", "t4");
  d.checkPendingFiles();
  EXPECT_EQ(posts.posted.size(), 3u);
}

// An own run name is exempt only when its data starts our program exactly: quoted or not, letter
// case of the path ignored, with no argument or with " boot". Own names themselves compare
// exactly, with case and without cutting at "@".
TEST_F(Detection, StartupRulesTable) {
  const std::string own = "C:\\Program Files\\Torvane\\torvane.exe";
  const std::string machine32 = "#HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Run";
  struct Case {
    const char* what;
    agent::StartupEvent event;
    bool alert;
  };
  const Case cases[] = {
      {"a new value", added("Evil", "C:\\evil.exe"), true},
      {"a new value of the 32-bit machine key", added("Evil", "C:\\evil.exe", machine32), true},
      {"own name starting our program, quoted, with boot", added("Torvane_KOR", "\"" + own + "\" boot"), false},
      {"own name starting our program, unquoted", added("TorvaneUpdate", own), false},
      {"own name, our program in other letter case", added("Torvane", "\"C:\\PROGRAM FILES\\torvane\\TORVANE.EXE\""), false},
      {"own name starting another program", added("Torvane_KOR", "C:\\Users\\u\\evil.exe"), true},
      {"own name, our program with other arguments", added("Torvane_KOR", "\"" + own + "\" /evil"), true},
      {"own name, a program beside ours", added("Torvane_KOR", "C:\\Program Files\\Torvane\\torvane.exe.evil.exe"), true},
      {"own name in other case is not own", added("torvane_kor", own), true},
      {"a name with \"@\" is not cut at it", added("Torvane@x", own), true},
      {"trusted name", added("Trusted", "x"), false},
      {"a change", changed("Evil", "x"), false},
  };
  // Trusted once before the loop. trust is a fixture member, so the entry outlives each rebuilt
  // detection.
  trust.trustStartup("Trusted");
  for (const Case& c : cases) {
    posts.posted.clear();
    answer();
    AgentDetection& d = make({});
    d.setOwnProgram(own);
    d.onStartupEvent(c.event);
    EXPECT_EQ(posts.posted.size(), c.alert ? 1u : 0u) << c.what;
    EXPECT_EQ(value(ch::kReg), c.alert ? "1" : "0") << c.what;
    if (c.alert) {
      // kRegName carries the event's value name unchanged.
      EXPECT_EQ(value(ch::kRegName), c.event.change->name) << c.what;
    }
  }
}

TEST_F(Detection, StartupAlertPayloadAndNonAlertReports) {
  const std::string marker = "#HKEY_LOCAL_MACHINE\\Software\\Run";
  AgentDetection& d = make({});
  d.onStartupEvent(added("Evil@home", "C:\\a@b.exe", marker, "15/03/2008  14:05:09"));
  EXPECT_EQ(value(ch::kRegTime), "15/03/2008  14:05:09");
  EXPECT_EQ(value(ch::kRegName), "Evil@home");
  EXPECT_EQ(value(ch::kRegObject), "Startup registry");
  // The path field is the value data followed directly by the marker. An "@" inside the name or
  // data is kept as is.
  EXPECT_EQ(value(ch::kRegPath), "C:\\a@b.exe#HKEY_LOCAL_MACHINE\\Software\\Run");
  // A change while the alert waits leaves the payload alone ...
  d.onStartupEvent(changed("Evil", "y", marker));
  EXPECT_EQ(value(ch::kRegTime), "15/03/2008  14:05:09");
  // ... and once answered it shows as the whole text in "agent_reg_time".
  answer();
  d.onStartupEvent(changed("Evil", "z", marker));
  // Once answered, a change is written whole into kRegTime: "\r\n tCHANGED: ", then the name and
  // data run together ("Evil" + "z"), then the marker. No post is made for it.
  EXPECT_EQ(value(ch::kRegTime), "\r\n tCHANGED: Evilz#HKEY_LOCAL_MACHINE\\Software\\Run");
  EXPECT_EQ(posts.posted.size(), 1u);
}

TEST_F(Detection, FileAndStartupFindingsTakeTurns) {
  AgentDetection& d = make({DetectionRow{"C:\\bad", "default", "Bad"}});
  d.onFileAdded("C:\\bad", "t");
  d.checkPendingFiles();
  d.onStartupEvent(added("Evil", "x"));
  EXPECT_EQ(posts.posted.size(), 1u);  // the start-up alert waits for the file answer
  // The start-up finding is queued behind the unanswered file alert: no post, and kReg not set.
  EXPECT_NE(value(ch::kReg), "1");
  // History gets one line per finding at the moment it is raised, "alert | name | path | raised".
  // A queued finding appears only after delivery.
  EXPECT_EQ(history.lines(), (std::vector<std::string>{"alert | Bad | C:\\bad | raised"}))
      << "a queued finding is recorded when it is raised";
  answer();
  EXPECT_FALSE(d.deliverNextFinding());
  EXPECT_EQ(posts.posted.size(), 2u);
  EXPECT_EQ(value(ch::kReg), "1");
  EXPECT_EQ(value(ch::kRegName), "Evil");
  EXPECT_EQ(history.lines(), (std::vector<std::string>{"alert | Bad | C:\\bad | raised",
                                                       "alert | Evil | x#HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run | raised"}));
}

// rowsFor returns row numbers in table order, and its key ignores letter case. A longer path such
// as "C:\\a.exe" is not matched by its prefix. paths() has one entry per distinct file.
TEST(DetectionTableIndex, KeepsTableOrderPerPath) {
  const DetectionTable table({{"C:\\a", "1", "x"}, {"C:\\b", "2", "y"}, {"C:\\a", "3", "z"}});
  const auto rows = table.rowsFor("C:\\a");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(table.row(rows[0]).name, "x");
  EXPECT_EQ(table.row(rows[1]).name, "z");
  EXPECT_EQ(table.rowsFor("c:\\A").size(), 2u);  // one file, as Windows names it
  EXPECT_TRUE(table.rowsFor("C:\\a.exe").empty());
  EXPECT_EQ(table.paths()->size(), 2u);
}

// Many rows, paths in several spellings, names and sizes shared by
// neighbours: every row reads back as given, and every lookup and the path
// list agree with a plain search of the rows.
TEST(DetectionTableIndex, AgreesWithAPlainSearchOfTheRows) {
  std::vector<DetectionRow> rows;
  for (int i = 0; i < 3000; ++i) {
    // i % 1700 repeats files 0 to 1299. For example, i = 1 and i = 1701 are both
    // "C:\\Dir1\\File1.exe", and i = 1, with i % 3 == 1, stores it capitalized.
    const int file = i % 1700;  // some paths listed twice
    std::string path = "C:\\Dir" + std::to_string(file % 13) + "\\File" + std::to_string(file) + ".exe";
    if (i % 3 == 1) path = agent::pathKey(path);  // the same file in capitals
    // Every fourth row is "default"; the others carry distinct numeric texts, and names repeat in
    // threes, so neighbours share names.
    const std::string size = i % 4 == 0 ? "default" : std::to_string(i / 2);
    rows.push_back({path, size, "Name." + std::to_string(i / 3)});
  }
  // An all-empty row must also read back as given and be indexed under its own key.
  rows.push_back({"", "", ""});
  const DetectionTable table(rows);
  ASSERT_EQ(table.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i)
    ASSERT_EQ(table.row(i), (agent::DetectionRowView{rows[i].path, rows[i].size, rows[i].name})) << i;

  // Grouping by pathKey merges the spellings of one file, giving the row numbers rowsFor must
  // return.
  std::map<std::string, std::vector<size_t>> expected;  // path key -> rows, in table order
  for (size_t i = 0; i < rows.size(); ++i) expected[agent::pathKey(rows[i].path)].push_back(i);
  for (const auto& [key, numbers] : expected) {
    EXPECT_EQ(table.rowsFor(key), numbers) << key;
    EXPECT_TRUE(table.lists(rows[numbers.front()].path)) << key;
  }
  // Files only run to 1699, so File9999 is not listed.
  EXPECT_FALSE(table.lists("C:\\Dir1\\File9999.exe"));

  std::vector<std::string> listed, firstSpellings;
  const auto paths = table.paths();
  for (size_t i = 0; i < paths->size(); ++i) listed.emplace_back(paths->at(i));
  for (const auto& [key, numbers] : expected) firstSpellings.push_back(rows[numbers.front()].path);
  // Both lists are sorted before comparing, so only the set of spellings is checked: the first
  // spelling per file in table order.
  std::sort(listed.begin(), listed.end());
  std::sort(firstSpellings.begin(), firstSpellings.end());
  EXPECT_EQ(listed, firstSpellings);
}

}  // namespace

namespace {

TEST_F(Detection, ChangeHandlerLogsEachNewPathThenTellsTheChannel) {
  AgentDetection& d = make({});
  // The clock lambda fixes the time text, so the channel's kFileTime can be compared exactly.
  agent::AgentChangeHandler handler(d, log, [] { return std::string("2008.03.15, 14:05:09"); });
  handler.onFileAdded("C:\\새 폴더\\n.txt");
  // The path is logged before the channel is told, and non-ASCII characters pass through
  // unchanged.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"C:\\새 폴더\\n.txt"}));
  EXPECT_EQ(value(ch::kFileCheck), "1");
  EXPECT_EQ(value(ch::kFileTime), "2008.03.15, 14:05:09");
  EXPECT_EQ(value(ch::kFileObject), "C:\\새 폴더\\n.txt");
  EXPECT_EQ(d.counters().filesSeen, 1u);
  // A read error with code 1022 is logged as lost changes while watching goes on; a stopped watch
  // gets its own line.
  handler.onReadError(1022, "C:\\");
  EXPECT_EQ(log.lines.back(), "Changes lost (buffer overflow), still watching: C:\\");
  handler.onWatchStopped("C:\\");
  EXPECT_EQ(log.lines.back(), "Stopped watching directory: C:\\");
}

TEST(ChannelFormats, FileTimeText) {
  // Fields are zero-padded as "YYYY.MM.DD, HH:MM:SS", so 1 December at midnight gives "2026.12.01,
  // 00:00:00".
  EXPECT_EQ(agent::fileTimeText({2008, 3, 15, 14, 5, 9}), "2008.03.15, 14:05:09");
  EXPECT_EQ(agent::fileTimeText({2026, 12, 1, 0, 0, 0}), "2026.12.01, 00:00:00");
}

}  // namespace

namespace {

TEST_F(Detection, TrustLookupRootNames) {
  // "x" is written under two roots. Only the exact name "HKEY_CURRENT_USER" finds it.
  // "HKEY_CLASSES_ROOT" does not, although a value exists there, and the lowercase and empty names
  // find nothing.
  store.writeString(platform::RootKey::CurrentUser, keys::kConfidenceReg, "x", "1");
  store.writeString(platform::RootKey::ClassesRoot, keys::kConfidenceReg, "x", "1");
  using Mode = agent::TrustedZone::Mode;
  struct Case {
    const char* root;
    bool trusted;
  };
  const Case cases[] = {{"HKEY_CURRENT_USER", true},
                        {"HKEY_LOCAL_MACHINE", false},
                        {"HKEY_CLASSES_ROOT", false},
                        {"hkey_current_user", false},
                        {"", false}};
  for (const Case& c : cases)
    EXPECT_EQ(trust.isTrusted(c.root, keys::kConfidenceReg, Mode::Startup, "x"), c.trusted) << c.root;
  // Every key opened by the five lookups has been closed again.
  EXPECT_EQ(registry.openHandles(), 0);
}

TEST(OwnRunNames, SevenExactNames) {
  // Exactly seven names, each accepted. Matching is exact, so a lowercase suffix or a trailing
  // space is rejected.
  EXPECT_EQ(agent::ownRunNames().size(), 7u);
  for (std::string_view name : agent::ownRunNames()) EXPECT_TRUE(agent::isOwnRunName(name));
  EXPECT_FALSE(agent::isOwnRunName("Torvane_kor"));
  EXPECT_FALSE(agent::isOwnRunName("Torvane "));
}

}  // namespace
