/*
 * Tests the option loader, the box click handlers and the tray commands against a fake registry
 * and a recorder of window actions. Options reads each value under keys::kRoot and keys::kMain,
 * sets a flag and its box, and may write a normalised value back; clicks and tray commands toggle
 * a flag, store it and call the matching action. RecordingActions logs each call as a short string
 * so the exact order can be compared, and it fakes the start-up entry whose existence decides the
 * start-with-Windows flag. Table tests build a fresh registry, store and Options for each row so
 * rows cannot affect each other.
 */
#include "settings/options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "fakes/fake_registry.h"
#include "settings/key_layout.h"

namespace {

using settings::Option;

// Records what the options asked of the window, in order.
class RecordingActions final : public settings::OptionActions {
 public:
  std::vector<std::string> calls;
  bool entry = false;        // the start-up entry exists
  bool refuseEntry = false;  // writing it fails (no rights)
  void setBox(int boxId, bool checked) override {
    calls.push_back("box " + std::to_string(boxId) + (checked ? " on" : " off"));
  }
  void startupUpdateCheck() override { calls.push_back("update check"); }
  void startAgent() override { calls.push_back("start agent"); }
  void stopAgent() override { calls.push_back("stop agent"); }
  // The attempt is logged even when it is refused, so the caller can be seen to have tried; the
  // entry exists afterwards only when refuseEntry is false.
  void writeStartupEntry() override {
    calls.push_back("write entry");
    entry = !refuseEntry;
  }
  void deleteStartupEntry() override {
    calls.push_back("delete entry");
    entry = false;
  }
  // The loader and the start-with-Windows click handler both read this answer after writing or
  // deleting.
  bool startupEntryExists() override { return entry; }
  void openScanLocationDialog() override { calls.push_back("scan location"); }
  void openFileTypeDialog() override { calls.push_back("file types"); }
  void startNoticePoll() override { calls.push_back("poll"); }
  void stopNoticePoll() override { calls.push_back("stop poll"); }
};

// Members are built in declaration order, which this order needs: store refers to registry, and
// options refers to store and actions.
class OptionsTest : public ::testing::Test {
 protected:
  std::string stored(const char* name) {
    // The "(absent)" fallback tells a missing value apart from an empty one.
    return store.readString(keys::kRoot, keys::kMain, name, "(absent)");
  }
  void set(const char* name, const char* text) { store.writeString(keys::kRoot, keys::kMain, name, text); }

  fakes::FakeRegistry registry;
  settings::RegistryStore store{registry};
  RecordingActions actions;
  settings::Options options{store, actions};
};

// Each option with "1", "0", "default" (absent) and another word: the
// flag, the box and what the loader writes back.
TEST_F(OptionsTest, LoaderTableOfEveryOption) {
  // afterwards is what the registry holds once load has run, or "(absent)" when the loader wrote
  // nothing.
  struct Row {
    Option option;
    const char* stored;  // nullptr: absent
    int flag;
    const char* afterwards;
  };
  // AutoUpdate, AutoRemedy and AutoMenu are on only for exactly "1" and leave any other text, or
  // no value, untouched. RealTime, RealTimeMsg and TweakOptions are off only for "0" and write "1"
  // back for anything else, such as "word" or " 1". ScanPath is on only for "1" and writes "0"
  // back otherwise.
  const Row rows[] = {
      {Option::AutoUpdate, "1", 1, "1"},      {Option::AutoUpdate, "0", 0, "0"},
      {Option::AutoUpdate, nullptr, 0, "(absent)"}, {Option::AutoUpdate, "yes", 0, "yes"},
      {Option::AutoRun, "1", 0, "1"},         {Option::AutoRun, "0", 0, "0"},
      {Option::AutoRun, nullptr, 0, "(absent)"},    {Option::AutoRun, "on", 0, "on"},
      {Option::AutoRemedy, "1", 1, "1"},      {Option::AutoRemedy, "0", 0, "0"},
      {Option::AutoRemedy, nullptr, 0, "(absent)"}, {Option::AutoRemedy, "2", 0, "2"},
      {Option::AutoMenu, "1", 1, "1"},        {Option::AutoMenu, "0", 0, "0"},
      {Option::AutoMenu, nullptr, 0, "(absent)"},   {Option::AutoMenu, "true", 0, "true"},
      {Option::RealTime, "1", 1, "1"},        {Option::RealTime, "0", 0, "0"},
      {Option::RealTime, nullptr, 1, "1"},    {Option::RealTime, "word", 1, "1"},
      {Option::ScanPath, "1", 1, "1"},        {Option::ScanPath, "0", 0, "0"},
      {Option::ScanPath, nullptr, 0, "0"},    {Option::ScanPath, "word", 0, "0"},
      {Option::RealTimeMsg, "1", 1, "1"},     {Option::RealTimeMsg, "0", 0, "0"},
      {Option::RealTimeMsg, nullptr, 1, "1"}, {Option::RealTimeMsg, "word", 1, "1"},
      {Option::TweakOptions, "1", 1, "1"},    {Option::TweakOptions, "0", 0, "0"},
      {Option::TweakOptions, nullptr, 1, "1"}, {Option::TweakOptions, " 1", 1, "1"},
  };
  // AutoRun's flag is 0 in every row, even for "1", because the recorder reports no start-up
  // entry.
  for (const Row& row : rows) {
    fakes::FakeRegistry fresh;
    settings::RegistryStore freshStore{fresh};
    RecordingActions recorded;
    settings::Options loaded{freshStore, recorded};
    const settings::OptionSpec& spec = settings::specOf(row.option);
    // Rows marked absent write nothing, so the loader meets no value at all.
    if (row.stored) freshStore.writeString(keys::kRoot, keys::kMain, spec.valueName, row.stored);
    loaded.load();
    const std::string label = std::string(spec.valueName) + "=" + (row.stored ? row.stored : "(absent)");
    EXPECT_EQ(loaded.flag(row.option), row.flag) << label;
    EXPECT_EQ(freshStore.readString(keys::kRoot, keys::kMain, spec.valueName, "(absent)"), row.afterwards) << label;
    // The expected box state follows the flag and not the stored text, so the AutoRun rows expect
    // the box off even when "1" is stored.
    const std::string box = "box " + std::to_string(spec.boxId) + (row.flag ? " on" : " off");
    EXPECT_NE(std::find(recorded.calls.begin(), recorded.calls.end(), box), recorded.calls.end()) << label;
  }
}

// Only AutoUpdate and RealTime are set in the fixture's empty registry. The expected list fixes
// the loader's order: boxes go in option order, the update check follows the first box, and the
// agent starts right after box 1059. The other boxes show the defaults from the table above.
TEST_F(OptionsTest, LoaderRunsTheUpdateCheckAfterAutoUpdateAndStartsTheAgentInItsPlace) {
  set("AutoUpdate", "1");
  set("RealTime", "1");
  options.load();
  const std::vector<std::string> expected = {
      "box 1055 on", "update check", "box 1056 off", "box 1057 off", "box 1058 off",
      "box 1059 on", "start agent",  "box 1076 off", "box 1084 on",  "box 1085 on"};
  EXPECT_EQ(actions.calls, expected);
}

// Only "0" stops the agent start, because no value would mean on for RealTime.
TEST_F(OptionsTest, LoaderWithRealTimeOffStartsNoAgent) {
  set("RealTime", "0");
  options.load();
  EXPECT_EQ(std::count(actions.calls.begin(), actions.calls.end(), "start agent"), 0);
}

// A click toggles the option's own flag (the box has toggled itself), writes
// the value and runs the action.
TEST_F(OptionsTest, ClickHandlersTable) {
  // before is written, load runs and the log is cleared, so calls holds only what the click
  // caused.
  struct Row {
    int box;
    const char* before;
    const char* after;
    std::vector<std::string> calls;
  };
  // 1055, 1057 and 1058 only flip and store. 1059 starts or stops the agent, 1084 starts or stops
  // polling, and 1076 and 1085 open their dialog only when they are turned on.
  const Row rows[] = {
      {1055, "0", "1", {}},
      {1055, "1", "0", {}},
      {1057, "0", "1", {}},
      {1058, "1", "0", {}},
      {1059, "0", "1", {"start agent"}},
      {1059, "1", "0", {"stop agent"}},
      {1076, "0", "1", {"scan location"}},
      {1076, "1", "0", {}},
      {1084, "0", "1", {"poll"}},
      {1084, "1", "0", {"stop poll"}},
      {1085, "0", "1", {"file types"}},
      {1085, "1", "0", {}},
  };
  for (const Row& row : rows) {
    fakes::FakeRegistry fresh;
    settings::RegistryStore freshStore{fresh};
    RecordingActions recorded;
    settings::Options clicked{freshStore, recorded};
    // Maps the box id back to its option; ASSERT guards the dereference of an empty result.
    const auto option = settings::optionOfBox(row.box);
    ASSERT_TRUE(option);
    const char* name = settings::specOf(*option).valueName;
    freshStore.writeString(keys::kRoot, keys::kMain, name, row.before);
    clicked.load();
    recorded.calls.clear();
    clicked.onBoxClicked(row.box);
    const std::string label = std::to_string(row.box) + " from " + row.before;
    EXPECT_EQ(freshStore.readString(keys::kRoot, keys::kMain, name, "(absent)"), row.after) << label;
    // after[0] - '0' turns "1" or "0" into the flag 1 or 0.
    EXPECT_EQ(clicked.flag(*option), row.after[0] - '0') << label;
    EXPECT_EQ(recorded.calls, row.calls) << label;
  }
}

// 32784 stands for RealTime and 32787 for AutoRun. trayChecked gives nullopt for an id without a
// check mark, such as 32780.
TEST_F(OptionsTest, TrayCommandsSetTheBoxAndTheirCheckMarksFollowTheFlags) {
  set("RealTime", "1");
  set("AutoRun", "0");
  options.load();
  EXPECT_EQ(options.trayChecked(32784), true);
  EXPECT_EQ(options.trayChecked(32787), false);
  EXPECT_EQ(options.trayChecked(32780), std::nullopt);

  actions.calls.clear();
  // A tray command sets the box itself, because no click toggled it. For RealTime the box call
  // comes before the agent start or stop.
  options.onTrayCommand(32784);
  EXPECT_EQ(actions.calls, (std::vector<std::string>{"box 1059 off", "stop agent"}));
  EXPECT_EQ(stored("RealTime"), "0");
  EXPECT_EQ(options.trayChecked(32784), false);
  actions.calls.clear();
  options.onTrayCommand(32784);
  EXPECT_EQ(actions.calls, (std::vector<std::string>{"box 1059 on", "start agent"}));
  EXPECT_EQ(stored("RealTime"), "1");

  actions.calls.clear();
  // For AutoRun the order is reversed: the entry is written first, then the box shows the result.
  options.onTrayCommand(32787);
  EXPECT_EQ(actions.calls, (std::vector<std::string>{"write entry", "box 1056 on"}));
  EXPECT_EQ(stored("AutoRun"), "1");
  EXPECT_EQ(options.trayChecked(32787), true);
  actions.calls.clear();
  options.onTrayCommand(32787);
  EXPECT_EQ(actions.calls, (std::vector<std::string>{"delete entry", "box 1056 off"}));
  EXPECT_EQ(stored("AutoRun"), "0");
}

// The start-with-Windows box shows whether the entry exists, whatever the
// stored text says.
TEST_F(OptionsTest, LoaderShowsTheStartupEntryAsItIs) {
  set("AutoRun", "0");
  // The entry exists although AutoRun holds "0". The loader must therefore take the flag from
  // startupEntryExists and leave the stored text as it is.
  actions.entry = true;
  options.load();
  EXPECT_EQ(options.flag(Option::AutoRun), 1);
  EXPECT_NE(std::find(actions.calls.begin(), actions.calls.end(), "box 1056 on"), actions.calls.end());
  EXPECT_EQ(stored("AutoRun"), "0");
}

// A click writes or deletes the entry first; the value, the flag and the box
// then follow what the entry is, so a refused entry leaves the option off.
TEST_F(OptionsTest, StartWithWindowsClicksFollowTheEntry) {
  // entryBefore and refuse prepare the fake before load; stored is the AutoRun value expected
  // after one click on 1056.
  struct Row {
    bool entryBefore;
    bool refuse;
    std::vector<std::string> calls;
    const char* stored;
  };
  // In the third row the write is tried but refused. The entry stays missing, so the box, the
  // value and the flag all end off.
  const Row rows[] = {
      {false, false, {"write entry", "box 1056 on"}, "1"},
      {true, false, {"delete entry", "box 1056 off"}, "0"},
      {false, true, {"write entry", "box 1056 off"}, "0"},
  };
  for (const Row& row : rows) {
    fakes::FakeRegistry fresh;
    settings::RegistryStore freshStore{fresh};
    RecordingActions recorded;
    recorded.entry = row.entryBefore;
    recorded.refuseEntry = row.refuse;
    settings::Options clicked{freshStore, recorded};
    clicked.load();
    recorded.calls.clear();
    // Whether the click writes or deletes depends on the flag load took from the entry.
    clicked.onBoxClicked(1056);
    const std::string label = std::string(row.entryBefore ? "with" : "without") + " entry" + (row.refuse ? ", refused" : "");
    EXPECT_EQ(recorded.calls, row.calls) << label;
    EXPECT_EQ(freshStore.readString(keys::kRoot, keys::kMain, "AutoRun", "(absent)"), row.stored) << label;
    EXPECT_EQ(clicked.flag(Option::AutoRun), row.stored[0] - '0') << label;
  }
}

}  // namespace
