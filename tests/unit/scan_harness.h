// A scan engine over in-memory ports, with an observer that records what the
// window would show.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "fakes/fake_file_system.h"
#include "fakes/fake_processes.h"
#include "fakes/fake_registry.h"
#include "fakes/recorded_history.h"
#include "scan/database_writer.h"
#include "scan/definition_tables.h"
#include "scan/scan_engine.h"
#include "settings/key_layout.h"
#include "settings/registry_store.h"

namespace scanharness {

// Keeps what each observer call would put on the window: the latest text of each label in labels
// and every label text in call order in history. It also keeps the result rows, each message with
// the last icon, and the number of remedies started. onLabel, when set, is called after each label
// has been recorded.
struct RecordingObserver : scan::ScanObserver {
  void setLabel(scan::ScanLabel label, const std::string& text) override {
    labels[label] = text;
    history.push_back(text);
    if (onLabel) onLabel(label, text);
  }
  void showCurrentItem(bool shown) override { currentItemShown = shown; }
  void clearResults() override { rows.clear(); }
  // Each new row goes to the front, so rows[0] is always the row inserted last.
  void insertResult(const scan::ResultRow& row) override { rows.insert(rows.begin(), row); }
  void showMessage(const std::string& text, scan::MessageIcon icon) override {
    messages.push_back(text);
    lastIcon = icon;
  }
  void startRemedy() override { ++remediesStarted; }

  std::map<scan::ScanLabel, std::string> labels;
  std::vector<std::string> history;
  std::vector<scan::ResultRow> rows;  // newest first, as the list shows them
  std::vector<std::string> messages;
  scan::MessageIcon lastIcon = scan::MessageIcon::Information;
  int remediesStarted = 0;
  bool currentItemShown = false;
  std::function<void(scan::ScanLabel, const std::string&)> onLabel;
};

// Fields are constructed in declaration order, and store and engine take the members declared
// above them. Moving a field below its user would hand the engine an unconstructed object.
struct ScanHarness {
  fakes::FakeFileSystem files;
  fakes::FakeProcesses processes;
  fakes::FakeRegistry registry;
  settings::RegistryStore store{registry};
  WorkFlags flags;
  fakes::RecordedHistory history;
  scan::ScanEngine engine{{files, processes, store, &history}, flags};
  scan::DatabaseContent content;
  scan::DefinitionDatabase database;
  scan::ProcessTable processTable;
  scan::DigestTable digestTable;
  RecordingObserver observer;
  bool readAhead = false;  // the full scan's folders listed ahead on a thread
  int digestWorkers = 0;   // as the programs: one per logical processor
  std::optional<std::string> listedBefore;  // a listing started before the scan

  // exists captures this, so a context must not be used after its harness is gone.
  scan::ItemPathContext context() {
    scan::ItemPathContext c;
    c.userName = "홍길동";
    c.windowsFolder = "C:\\WINDOWS\\";
    c.exists = [this](const std::string& p) { return files.exists(p); };
    return c;
  }

  // Loads the database and both tables as the start-up loaders would.
  void load() {
    // content is written out and parsed back, so each scan reads what a written database file
    // gives, not the structure itself.
    database = scan::DefinitionDatabase(scan::IniFile(scan::writeDatabase(content)));
    processTable = scan::loadProcessDefinitions(database, context(), nullptr);
    digestTable = scan::loadDigestDefinitions(database, nullptr);
  }

  // The listing, when asked for, starts before load(), and load() runs on every call, so edits to
  // content made before scan() take effect. elapsedText is fixed so label texts compare exactly.
  bool scan(bool full, std::optional<std::string> top = std::nullopt) {
    if (listedBefore) engine.startListing(*listedBefore);
    load();
    scan::ScanSetup setup;
    setup.database = &database;
    setup.processTable = &processTable;
    setup.digestTable = &digestTable;
    setup.pathContext = context();
    setup.fullScan = full;
    setup.topFolder = std::move(top);
    setup.readAhead = readAhead;
    setup.digestWorkers = digestWorkers;
    setup.elapsedText = [] { return std::string("00:00:07"); };
    return engine.run(setup, observer);
  }

  // Locations in the order of observer.rows, the newest first.
  std::vector<std::string> locations() const {
    std::vector<std::string> out;
    for (const auto& row : observer.rows) out.push_back(row.location);
    return out;
  }
};

}  // namespace scanharness
