// The agent's change handler: new paths taken once, names a rename brings,
// new folders walked, and entries the watch did not report found again.
// In-memory registry and folders.
#include "agent/agent_change_handler.h"

#include <gtest/gtest.h>

#include "agent/recent_paths.h"

#include <atomic>
#include <thread>
#include "fakes/fake_file_system.h"
#include "fakes/fake_registry.h"
#include "settings/key_layout.h"

namespace {

using agent::AgentChangeHandler;
using agent::DetectionRow;
using Lines = std::vector<std::string>;
namespace ch = agent::channel;

// Time in 100 ns units; an hour back is 3600 s × 10,000,000. Entries made at kNow count as new,
// those at kHourAgo as old.
constexpr uint64_t kNow = 133'500'000'000'000'000ull;          // a file time
constexpr uint64_t kHourAgo = kNow - 3600ull * 10'000'000ull;

// Counts alerts posted; the target and message are ignored.
struct Posts : agent::AlertPoster {
  void post(intptr_t, unsigned) override { ++count; }
  int count = 0;
};
// Every size is unknown.
struct NoSizes : agent::FileSizes {
  std::optional<uint64_t> sizeOf(const std::string&) override { return std::nullopt; }
};
// Keeps each logged line in order; most tests compare the whole list.
struct Log : agent::AgentLog {
  void logLine(const std::string& line) override { lines.push_back(line); }
  Lines lines;
};

class ChangeHandling : public ::testing::Test {
 protected:
  ChangeHandling() { channel.publishMainWindow(4242); }

  // Each call makes detection and handler anew in the optionals, so every case of a loop starts
  // fresh. Detection comes first because the handler holds it. The clock always gives kNow and
  // listing runs inline over the fake folders.
  AgentChangeHandler& make(std::vector<DetectionRow> rows = {}) {
    detection.emplace(agent::DetectionTable(std::move(rows)), channel, trust, posts, sizes, log);
    handler.emplace(*detection, log, [] { return std::string("2008.03.15, 14:05:09"); },
                    std::function<void()>{}, agent::FolderAccess{&files, [] { return kNow; }, &lister});
    return *handler;
  }
  // What the window does when the lister has found entries.
  void takeListed() {
    // Takes found entries until the handler reports none left.
    while (handler->takeListed(3)) {
    }
  }
  // New by default: created at kNow.
  void addFile(const std::string& path, uint64_t created = kNow) {
    files.addFile(path, 2);
    files.setCreated(path, created);
  }
  void addFolder(const std::string& path, uint64_t created = kNow) {
    files.addFolder(path);
    files.setCreated(path, created);
  }

  // Members are built in this order, each from ones above it: registry, store, then channel and
  // trust.
  fakes::FakeRegistry registry;
  settings::RegistryStore store{registry};
  agent::AgentChannel channel{store};
  agent::TrustedZone trust{store};
  fakes::FakeFileSystem files;
  agent::InlineLister lister{files};
  Posts posts;
  NoSizes sizes;
  Log log;
  std::optional<agent::AgentDetection> detection;
  std::optional<AgentChangeHandler> handler;
};

// Only a rename onto a listed name alerts; in every case just the new path is logged and counted
// as one file seen.
TEST_F(ChangeHandling, TheNewNameOfARenameIsANewFile) {
  struct Case {
    const char* what;
    std::string oldPath, newPath;
    int alerts;
  };
  const Case cases[] = {
      {"a download renamed to a listed name", "C:\\d\\evil.exe.part", "C:\\d\\evil.exe", 1},
      {"a listed file renamed to another name", "C:\\d\\evil.exe", "C:\\d\\evil.txt", 0},
      {"an unlisted rename", "C:\\d\\a.tmp", "C:\\d\\a.txt", 0},
  };
  for (const Case& c : cases) {
    // Log, count and flags outlive each case and are reset by hand.
    log.lines.clear();
    posts.count = 0;
    channel.clearPendingFlags();
    AgentChangeHandler& h = make({DetectionRow{"C:\\d\\evil.exe", "default", "Trojan.Dl"}});
    h.onFileRenamed(c.oldPath, c.newPath);
    EXPECT_EQ(log.lines, Lines{c.newPath}) << c.what;
    EXPECT_EQ(detection->counters().filesSeen, 1u) << c.what;
    detection->checkPendingFiles();
    EXPECT_EQ(posts.count, c.alerts) << c.what;
    if (c.alerts) {
      EXPECT_EQ(channel.readFileAlert().path, c.newPath) << c.what;
    }
  }
}

TEST_F(ChangeHandling, ANewFolderIsWalkedAndNothingIsTakenTwice) {
  addFolder("C:\\n");
  addFile("C:\\n\\a.txt");
  addFolder("C:\\n\\sub");
  addFile("C:\\n\\sub\\b.exe");
  AgentChangeHandler& h = make({DetectionRow{"C:\\n\\sub\\b.exe", "default", "Trojan.B"}});
  h.onFileAdded("C:\\n");
  takeListed();
  // The walk logs a folder before what is inside it, depth first.
  EXPECT_EQ(log.lines, (Lines{"C:\\n", "C:\\n\\a.txt", "C:\\n\\sub", "C:\\n\\sub\\b.exe"}));
  // The notices the watch still delivers for them add nothing.
  h.onFileAdded("C:\\n\\sub");
  h.onFileAdded("C:\\n\\sub\\b.exe");
  h.onFileAdded("C:\\n\\a.txt");
  // Still the four lines of the walk.
  EXPECT_EQ(log.lines.size(), 4u);
  detection->checkPendingFiles();
  // One alert, for the listed `b.exe` found by the walk.
  EXPECT_EQ(posts.count, 1);
  // A file made again after it was removed is new again; so is everything
  // below a folder that was removed, in any letter case.
  h.onFileRemoved("C:\\n\\a.txt");
  h.onFileAdded("C:\\n\\a.txt");
  EXPECT_EQ(log.lines.back(), "C:\\n\\a.txt");
  EXPECT_EQ(log.lines.size(), 5u);
  // Same path in other letter case: already seen, nothing logged.
  h.onFileAdded("C:\\N\\A.TXT");  // the same file
  EXPECT_EQ(log.lines.size(), 5u);
  // Forgetting `C:\N` forgets all below it, so the walk logs its four entries again: 5 + 4 = 9.
  h.onFileRemoved("C:\\N");
  h.onFileAdded("C:\\n");
  takeListed();
  EXPECT_EQ(log.lines.size(), 9u);
  // Flags left by the first alert are cleared before checking again.
  channel.clearPendingFlags();
  detection->checkPendingFiles();
  EXPECT_EQ(posts.count, 2) << "the listed file below the folder made again";
}

TEST_F(ChangeHandling, AFolderMovedByARenameIsWalkedAndItsOldPathsForgotten) {
  AgentChangeHandler& h = make({DetectionRow{"C:\\dest\\x\\evil.exe", "default", "Trojan.Moved"},
                                DetectionRow{"C:\\stage\\x\\evil.exe", "default", "Trojan.Staged"}});
  addFolder("C:\\stage");
  // Old times, yet logged: they lie inside a new folder.
  addFolder("C:\\stage\\x", kHourAgo);
  addFile("C:\\stage\\x\\evil.exe", kHourAgo);
  h.onFileAdded("C:\\stage");
  takeListed();
  detection->checkPendingFiles();
  ASSERT_EQ(posts.count, 1);
  channel.clearPendingFlags();
  // The folder moves to its final place: what is inside arrives with it,
  // with its old times.
  addFolder("C:\\dest", kHourAgo);
  addFolder("C:\\dest\\x", kHourAgo);
  addFile("C:\\dest\\x\\evil.exe", kHourAgo);
  // The new name is walked with its old times, and the paths below the old name are dropped from
  // what was seen.
  h.onFileRenamed("C:\\stage", "C:\\dest");
  takeListed();
  // The last three lines are the walk of the new place.
  EXPECT_EQ(std::vector<std::string>(log.lines.end() - 3, log.lines.end()),
            (Lines{"C:\\dest", "C:\\dest\\x", "C:\\dest\\x\\evil.exe"}));
  detection->checkPendingFiles();
  EXPECT_EQ(posts.count, 2);
  EXPECT_EQ(channel.readFileAlert().path, "C:\\dest\\x\\evil.exe");
  channel.clearPendingFlags();
  // And back: the old paths were forgotten, so they are new again.
  h.onFileRenamed("C:\\dest", "C:\\stage");
  takeListed();
  detection->checkPendingFiles();
  EXPECT_EQ(posts.count, 3);
  EXPECT_EQ(channel.readFileAlert().path, "C:\\stage\\x\\evil.exe");
}

TEST_F(ChangeHandling, AChangedListedFileIsCheckedAgain) {
  AgentChangeHandler& h = make({DetectionRow{"C:\\d\\evil.exe", "12", "Trojan.Late"}});
  // Checked right away: no alert yet.
  h.onFileAdded("C:\\d\\evil.exe");  // made empty
  detection->checkPendingFiles();
  EXPECT_EQ(posts.count, 0);
  h.onFileModified("C:\\d\\evil.exe");
  h.onFileModified("C:\\d\\other.exe");
  // Only the listed file is queued again; the unlisted one is not.
  EXPECT_EQ(detection->queuedFiles(), 1u);
}

TEST_F(ChangeHandling, ListedFilesThatAreThereAlreadyAreFoundAtTheStart) {
  addFile("C:\\old\\evil.exe", kHourAgo);
  AgentChangeHandler& h = make({DetectionRow{"C:\\old\\evil.exe", "default", "Trojan.Old"},
                                DetectionRow{"C:\\old\\absent.exe", "default", "Trojan.Absent"}});
  // Each listed path is looked for; only one that exists is logged.
  h.lookForListedPaths();
  takeListed();
  EXPECT_EQ(log.lines, Lines{"C:\\old\\evil.exe"});
  detection->checkPendingFiles();
  EXPECT_EQ(posts.count, 1);
}

// After a loss only folders that saw a new entry are listed again: `C:\w` finds `missed.exe` (new)
// and `missed dir` with its content, not `old.txt` or the already-seen `seen.txt`. `C:\quiet` is
// not listed, so `made.txt` stays unseen, but the listed `moved.exe` is found by looking up the
// table's paths.
TEST_F(ChangeHandling, LostChangesAreFoundInTheFoldersThatSawNewEntries) {
  addFolder("C:\\w", kHourAgo);
  addFile("C:\\w\\seen.txt");
  addFile("C:\\w\\missed.exe");
  addFile("C:\\w\\old.txt", kHourAgo);
  addFolder("C:\\w\\missed dir");
  addFile("C:\\w\\missed dir\\inner.exe", kHourAgo);  // a new folder's content is new whatever its times
  addFile("C:\\quiet\\made.txt");                      // no new entry was seen there
  addFile("C:\\quiet\\moved.exe", kHourAgo);           // listed, arrived by a rename with its old time
  AgentChangeHandler& h = make({DetectionRow{"C:\\w\\missed.exe", "default", "Trojan.M"},
                                DetectionRow{"C:\\quiet\\moved.exe", "default", "Trojan.Q"}});
  h.onFileAdded("C:\\w\\seen.txt");
  h.onReadError(AgentChangeHandler::kChangesLost, "C:\\");
  takeListed();
  EXPECT_EQ(log.lines, (Lines{"C:\\w\\seen.txt", "Changes lost (buffer overflow), still watching: C:\\",
                              "C:\\w\\missed.exe", "C:\\w\\missed dir", "C:\\w\\missed dir\\inner.exe",
                              "C:\\quiet\\moved.exe"}));
  detection->checkPendingFiles();
  // The file found in `C:\w` alerts first; the one in the quiet folder waits.
  EXPECT_EQ(posts.count, 1);
  channel.clearPendingFlags();
  // With the flags cleared, the waiting finding is delivered.
  detection->deliverNextFinding();
  EXPECT_EQ(posts.count, 2) << "the listed file in the quiet folder";
  // Another loss finds nothing new, and raises nothing twice.
  h.onFileAdded("C:\\w\\later.txt");
  h.onReadError(AgentChangeHandler::kChangesLost, "C:\\");
  takeListed();
  detection->checkPendingFiles();
  // Six lines, then `later.txt` and the loss message: 8, nothing found again.
  EXPECT_EQ(log.lines.size(), 8u);
  EXPECT_EQ(posts.count, 2);
}

TEST_F(ChangeHandling, AtTheEndOfABurstItsFoldersAreListedAgain) {
  AgentChangeHandler& h = make();
  // This many notices make a burst.
  const int burst = static_cast<int>(AgentChangeHandler::kBurstEntries);
  for (int i = 0; i < burst; ++i) {
    const std::string path = "C:\\b\\f" + std::to_string(i);
    addFile(path);
    h.onFileAdded(path);
  }
  addFile("C:\\b\\dropped");  // its notice never came
  const size_t reported = log.lines.size();
  // First tick: entries came since the last, so nothing is listed.
  h.searchAfterBurst();  // entries came since the last tick: the burst goes on
  EXPECT_EQ(log.lines.size(), reported);
  // A quiet tick ends the burst and its folders are listed: only `dropped` is new.
  h.searchAfterBurst();  // quiet since: the burst is over
  takeListed();
  ASSERT_EQ(log.lines.size(), reported + 1);
  EXPECT_EQ(log.lines.back(), "C:\\b\\dropped");
  // Two more quiet ticks with no new burst list nothing.
  h.searchAfterBurst();
  h.searchAfterBurst();
  takeListed();
  EXPECT_EQ(log.lines.size(), reported + 1);
}

TEST_F(ChangeHandling, WithoutFoldersNothingIsLookedFor) {
  addFile("C:\\w\\missed.exe");
  detection.emplace(agent::DetectionTable{}, channel, trust, posts, sizes, log);
  // Built without folder access: a loss only logs its message, so `missed.exe` stays unfound and
  // two lines are logged.
  AgentChangeHandler h(*detection, log, [] { return std::string("t"); });
  h.onFileAdded("C:\\w\\seen.txt");
  h.onReadError(AgentChangeHandler::kChangesLost, "C:\\");
  EXPECT_EQ(log.lines.size(), 2u);
}

TEST(SeenPaths, ForgetsTheOldestBeyondItsBytes) {
  // Room for three one-letter paths (each held twice: by name and by turn).
  agent::SeenPaths seen(3 * 2 * (1 + agent::SeenPaths::kEntryOverhead));
  for (const char* p : {"a", "b", "c"}) EXPECT_TRUE(seen.insert(p));
  EXPECT_FALSE(seen.insert("A"));  // letter case does not matter
  // Erased and inserted again, `b` is now newest: the order is a, c, b, so `d` pushes out `a`.
  seen.eraseTree("b");
  EXPECT_TRUE(seen.insert("b"));  // again, now the newest
  EXPECT_TRUE(seen.insert("d"));  // "a" goes
  EXPECT_FALSE(seen.contains("a"));
  EXPECT_TRUE(seen.contains("b"));
  EXPECT_TRUE(seen.contains("c"));
  EXPECT_TRUE(seen.contains("d"));
  // Inserting and erasing gives the room back: a thousand rounds leave the others and keep the
  // bytes in bounds.
  for (int i = 0; i < 1000; ++i) {
    seen.insert("y");
    seen.eraseTree("y");
  }
  EXPECT_TRUE(seen.contains("b"));
  EXPECT_TRUE(seen.contains("d"));
  EXPECT_LE(seen.bytes(), 3 * 2 * (1 + agent::SeenPaths::kEntryOverhead));
  // Long paths take their room: one long path pushes out several short ones.
  seen.insert(std::string(2 * (1 + agent::SeenPaths::kEntryOverhead), 'x'));
  EXPECT_EQ(seen.size(), 1u);
}

TEST(SeenPaths, ATreeIsForgottenWhole) {
  agent::SeenPaths seen(1 << 20);
  for (const char* p : {"C:\\f", "C:\\f\\a", "C:\\f\\s\\b", "C:\\fx", "C:\\f.txt", "C:\\g\\a"}) seen.insert(p);
  // Upper case matches too. Only the folder and paths below it after a backslash go; `C:\fx` and
  // `C:\f.txt` merely share the letters.
  seen.eraseTree("C:\\F");
  for (const char* gone : {"C:\\f", "C:\\f\\a", "C:\\f\\s\\b"}) EXPECT_FALSE(seen.contains(gone)) << gone;
  for (const char* kept : {"C:\\fx", "C:\\f.txt", "C:\\g\\a"}) EXPECT_TRUE(seen.contains(kept)) << kept;
}

TEST(FolderLister, ADeepTreeIsWalkedWithoutRecursion) {
  fakes::FakeFileSystem files;
  std::string path = "C:\\deep";
  files.addFolder(path);
  constexpr int kDepth = 3000;
  for (int i = 0; i < kDepth; ++i) files.addFolder(path += "\\d");
  files.addFile(path + "\\evil.exe", 2);
  std::vector<agent::ListedEntry> found;
  agent::runListJob(files, agent::ListJob{agent::ListJob::Kind::Walk, "C:\\deep", 0, {}},
                    [&](agent::ListedEntry e) {
                      found.push_back(std::move(e));
                      return true;
                    });
  // 3000 nested folders plus the file; the starting folder itself is not reported.
  ASSERT_EQ(found.size(), static_cast<size_t>(kDepth + 1));
  EXPECT_EQ(found.back().path, path + "\\evil.exe");
}

// The agent's probe of a large table finds nothing for a long while: a stop
// must end it between two paths, and a walk between two folders.
TEST(FolderLister, AJobEndsBetweenTwoStepsWhenAskedToStop) {
  fakes::FakeFileSystem files;
  std::vector<std::string> paths;
  for (int i = 0; i < 1000; ++i) {
    paths.push_back("C:\\t\\absent" + std::to_string(i));
    files.addFolder("C:\\t\\d" + std::to_string(i));
  }
  const agent::ListJob jobs[] = {{agent::ListJob::Kind::Probe, {}, 0, agent::pathListOf(paths)},
                                 {agent::ListJob::Kind::Walk, "C:\\t", 0, {}}};
  for (const agent::ListJob& job : jobs) {
    int asked = 0;
    // The stop check runs before each step and says stop on its fourth call, so exactly four calls
    // prove the job ended at the first stop.
    agent::runListJob(files, job, [](agent::ListedEntry) { return true; }, [&] { return ++asked > 3; });
    EXPECT_EQ(asked, 4) << static_cast<int>(job.kind);
  }
}

TEST(FolderLister, TheBackgroundListerHandsOverEverythingAndWaitsWhenTheTakerIsBehind) {
  fakes::FakeFileSystem files;
  files.addFolder("C:\\big");
  // 5000 found entries far exceed 4096 bytes, so the lister must wait for the taker to catch up.
  constexpr int kFiles = 5000;
  for (int i = 0; i < kFiles; ++i) files.addFile("C:\\big\\f" + std::to_string(i), 1);
  std::atomic<int> readyCalls{0};
  agent::BackgroundLister lister(files, [&] { ++readyCalls; }, /*maxFoundBytes=*/4096);
  lister.submit(agent::ListJob{agent::ListJob::Kind::Walk, "C:\\big", 0, {}});
  lister.submit(agent::ListJob{agent::ListJob::Kind::Probe, {}, 0, agent::pathListOf({"C:\\big\\f7", "C:\\none"})});
  std::vector<agent::ListedEntry> all;
  // 5000 from the walk plus `f7` from the probe; `C:\none` is absent.
  while (all.size() < kFiles + 1) {
    for (agent::ListedEntry& e : lister.take(100)) all.push_back(std::move(e));
    std::this_thread::yield();
  }
  while (lister.busy()) std::this_thread::yield();
  EXPECT_TRUE(lister.take(100).empty());
  // The probe was submitted second, so its entry comes last.
  EXPECT_EQ(all.back(), (agent::ListedEntry{"C:\\big\\f7", agent::ListedEntry::Source::Probe}));
  EXPECT_GT(readyCalls.load(), 0);
}

TEST(FolderLister, StopsWhileTheTakerIsBehind) {
  fakes::FakeFileSystem files;
  files.addFolder("C:\\big");
  for (int i = 0; i < 1000; ++i) files.addFile("C:\\big\\f" + std::to_string(i), 1);
  // A small room fills fast, leaving the lister waiting for a taker.
  auto lister = std::make_unique<agent::BackgroundLister>(files, [] {}, /*maxFoundBytes=*/256);
  lister->submit(agent::ListJob{agent::ListJob::Kind::Walk, "C:\\big", 0, {}});
  while (lister->take(0).empty() && !lister->busy()) std::this_thread::yield();
  // Destroying the lister must end a job stalled on a full room.
  lister.reset();  // joins although nothing was taken
}

TEST(RecentPaths, FolderOfAPath) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\a\\b.txt", "C:\\a"}, {"C:\\b.txt", "C:\\"}, {"C:\\a\\b\\c", "C:\\a\\b"}, {"name", ""}};
  for (const auto& [path, folder] : cases) EXPECT_EQ(agent::folderOf(path), folder) << path;
  // A separator is added only when the folder does not end with one.
  EXPECT_EQ(agent::childPath("C:\\", "x"), "C:\\x");
  EXPECT_EQ(agent::childPath("C:\\a", "x"), "C:\\a\\x");
}

}  // namespace
