// The information page: the machine's facts, the database's version and
// dates, the last scan and the scan type, filled once at start-up.
#pragma once

#include "scan/win32/startup_database.h"
#include "shell/win32/window_page.h"
#include "update/windows_version.h"

namespace update {

// The facts the version queries of this machine give.
VersionFacts currentVersionFacts();

class InformationPage final : public shell::WindowPage {
 public:
  explicit InformationPage(shell::WindowContext& context) : context_(context) {}

  // Fills every label of the page (and labels 1017 and 1019 of the scan
  // page) and stores the facts the other pieces read on the context. The
  // database read here is kept for the start-up loaders.
  void fill();
  // The entry text: the last scan.
  void onEnter() override;

 private:
  void readDatabase();
  static void showDatabaseTexts(shell::WindowContext& context, const scan::StartupDatabase::Texts& texts);

  shell::WindowContext& context_;
};

}  // namespace update
