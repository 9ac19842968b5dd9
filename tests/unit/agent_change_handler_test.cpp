// The agent's change handler: new paths taken once, names a rename brings,
// new folders walked, and entries the watch did not report found again.
// In-memory registry and folders.
#include "agent/agent_change_handler.h"

#include <gtest/gtest.h>

#include "agent/recent_paths.h"
#include "fakes/fake_file_system.h"
#include "fakes/fake_registry.h"
#include "settings/key_layout.h"

namespace {

using agent::AgentChangeHandler;
using agent::DetectionRow;
using Lines = std::vector<std::string>;
namespace ch = agent::channel;

constexpr uint64_t kNow = 133'500'000'000'000'000ull;          // a file time
constexpr uint64_t kHourAgo = kNow - 3600ull * 10'000'000ull;

struct Posts : agent::AlertPoster {
  void post(intptr_t, unsigned) override { ++count; }
  int count = 0;
};
struct NoSizes : agent::FileSizes {
  std::optional<uint64_t> sizeOf(const std::string&) override { return std::nullopt; }
};
struct Log : agent::AgentLog {
  void logLine(const std::string& line) override { lines.push_back(line); }
  Lines lines;
};

class ChangeHandling : public ::testing::Test {
 protected:
  ChangeHandling() { channel.publishMainWindow(4242); }

  AgentChangeHandler& make(std::vector<DetectionRow> rows = {}) {
    detection.emplace(agent::DetectionTable(std::move(rows)), channel, trust, posts, sizes, log);
    handler.emplace(*detection, log, [] { return std::string("2008.03.15, 14:05:09"); },
                    std::function<void()>{}, agent::FolderAccess{&files, [] { return kNow; }});
    return *handler;
  }
  void addFile(const std::string& path, uint64_t created = kNow) {
    files.addFile(path, 2);
    files.setCreated(path, created);
  }
  void addFolder(const std::string& path, uint64_t created = kNow) {
    files.addFolder(path);
    files.setCreated(path, created);
  }

  fakes::FakeRegistry registry;
  settings::RegistryStore store{registry};
  agent::AgentChannel channel{store};
  agent::TrustedZone trust{store};
  fakes::FakeFileSystem files;
  Posts posts;
  NoSizes sizes;
  Log log;
  std::optional<agent::AgentDetection> detection;
  std::optional<AgentChangeHandler> handler;
};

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
    log.lines.clear();
    posts.count = 0;
    channel.clearPendingFlags();
    AgentChangeHandler& h = make({DetectionRow{"C:\\d\\evil.exe", "default", "Trojan.Dl"}});
    h.onFileRenamed(c.oldPath, c.newPath);
    EXPECT_EQ(log.lines, Lines{c.newPath}) << c.what;
    EXPECT_EQ(detection->queuedFiles(), 1u) << c.what;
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
  EXPECT_EQ(log.lines, (Lines{"C:\\n", "C:\\n\\a.txt", "C:\\n\\sub", "C:\\n\\sub\\b.exe"}));
  // The notices the watch still delivers for them add nothing.
  h.onFileAdded("C:\\n\\sub");
  h.onFileAdded("C:\\n\\sub\\b.exe");
  h.onFileAdded("C:\\n\\a.txt");
  EXPECT_EQ(log.lines.size(), 4u);
  detection->checkPendingFiles();
  EXPECT_EQ(posts.count, 1);
  // A file made again after it was removed is new again.
  h.onFileRemoved("C:\\n\\a.txt");
  h.onFileAdded("C:\\n\\a.txt");
  EXPECT_EQ(log.lines.back(), "C:\\n\\a.txt");
  EXPECT_EQ(log.lines.size(), 5u);
}

TEST_F(ChangeHandling, LostChangesAreFoundInTheFoldersThatSawNewEntries) {
  addFolder("C:\\w", kHourAgo);
  addFile("C:\\w\\seen.txt");
  addFile("C:\\w\\missed.exe");
  addFile("C:\\w\\old.txt", kHourAgo);
  addFolder("C:\\w\\missed dir");
  addFile("C:\\w\\missed dir\\inner.exe", kHourAgo);  // a new folder's content is new whatever its times
  addFile("C:\\quiet\\made.txt");                      // no new entry was seen there
  AgentChangeHandler& h = make({DetectionRow{"C:\\w\\missed.exe", "default", "Trojan.M"}});
  h.onFileAdded("C:\\w\\seen.txt");
  h.onReadError(AgentChangeHandler::kChangesLost, "C:\\");
  EXPECT_EQ(log.lines, (Lines{"C:\\w\\seen.txt", "Changes lost (buffer overflow), still watching: C:\\",
                              "C:\\w\\missed.exe", "C:\\w\\missed dir", "C:\\w\\missed dir\\inner.exe"}));
  detection->checkPendingFiles();
  EXPECT_EQ(posts.count, 1);
  // Another loss finds nothing new.
  h.onFileAdded("C:\\w\\later.txt");
  h.onReadError(AgentChangeHandler::kChangesLost, "C:\\");
  EXPECT_EQ(log.lines.size(), 7u);
}

TEST_F(ChangeHandling, AtTheEndOfABurstItsFoldersAreListedAgain) {
  AgentChangeHandler& h = make();
  const int burst = static_cast<int>(AgentChangeHandler::kBurstEntries);
  for (int i = 0; i < burst; ++i) {
    const std::string path = "C:\\b\\f" + std::to_string(i);
    addFile(path);
    h.onFileAdded(path);
  }
  addFile("C:\\b\\dropped");  // its notice never came
  const size_t reported = log.lines.size();
  h.searchAfterBurst();  // entries came since the last tick: the burst goes on
  EXPECT_EQ(log.lines.size(), reported);
  h.searchAfterBurst();  // quiet since: the burst is over
  ASSERT_EQ(log.lines.size(), reported + 1);
  EXPECT_EQ(log.lines.back(), "C:\\b\\dropped");
  h.searchAfterBurst();
  h.searchAfterBurst();
  EXPECT_EQ(log.lines.size(), reported + 1);
}

TEST_F(ChangeHandling, WithoutFoldersNothingIsLookedFor) {
  addFile("C:\\w\\missed.exe");
  detection.emplace(agent::DetectionTable{}, channel, trust, posts, sizes, log);
  AgentChangeHandler h(*detection, log, [] { return std::string("t"); });
  h.onFileAdded("C:\\w\\seen.txt");
  h.onReadError(AgentChangeHandler::kChangesLost, "C:\\");
  EXPECT_EQ(log.lines.size(), 2u);
}

TEST(SeenPaths, ForgetsTheOldestBeyondItsCapacity) {
  agent::SeenPaths seen(3);
  for (const char* p : {"a", "b", "c"}) EXPECT_TRUE(seen.insert(p));
  EXPECT_FALSE(seen.insert("a"));
  seen.erase("b");
  EXPECT_TRUE(seen.insert("b"));  // again, now the newest
  EXPECT_TRUE(seen.insert("d"));  // "a" goes
  EXPECT_FALSE(seen.contains("a"));
  EXPECT_TRUE(seen.contains("b"));
  EXPECT_TRUE(seen.contains("c"));
  EXPECT_TRUE(seen.contains("d"));
  EXPECT_TRUE(seen.insert("x"));  // "c" goes
  seen.erase("x");
  EXPECT_FALSE(seen.contains("c"));
  for (int i = 0; i < 1000; ++i) {
    seen.insert("y");
    seen.erase("y");
  }
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_TRUE(seen.contains("b"));
  EXPECT_TRUE(seen.contains("d"));
}

TEST(RecentPaths, FolderOfAPath) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\a\\b.txt", "C:\\a"}, {"C:\\b.txt", "C:\\"}, {"C:\\a\\b\\c", "C:\\a\\b"}, {"name", ""}};
  for (const auto& [path, folder] : cases) EXPECT_EQ(agent::folderOf(path), folder) << path;
  EXPECT_EQ(agent::childPath("C:\\", "x"), "C:\\x");
  EXPECT_EQ(agent::childPath("C:\\a", "x"), "C:\\a\\x");
}

}  // namespace
