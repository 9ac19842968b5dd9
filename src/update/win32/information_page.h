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
  // page; the database's labels still empty) and stores the facts the other
  // pieces read on the context.
  void fill();
  // Starts reading the database on a worker: its count, version and date
  // fill their labels when it is read, and it is kept for the start-up
  // loaders. Ends the program when no worker can start.
  void startReadingDatabase();
  // The entry text: the last scan.
  void onEnter() override;
  // The page is shown or another page is: the development-build mark
  // follows it.
  void setShown(bool shown);

 private:
  void showDevelopmentBuildMark();
  static void showDatabaseTexts(shell::WindowContext& context, const scan::StartupDatabase::Texts& texts);

  shell::WindowContext& context_;
  HWND developmentMark_ = nullptr;
};

}  // namespace update
