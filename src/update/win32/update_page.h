// The update of the main window: missing data files fetched at start-up,
// the interactive check (tab 1013, command 32780) and the start-up check.
// The checks run on a worker, so a dead or silent server never stops the
// window; their questions and messages are message boxes owned by the window.
#pragma once

#include "shell/win32/window_page.h"
#include "ui/worker.h"

namespace update {

class UpdatePage final : public shell::WindowPage {
 public:
  explicit UpdatePage(shell::WindowContext& context) : context_(context) {}

  // The tab and the tray command: the interactive check.
  void onCommand(int id) override;
  // The connection test and then the start-up check; `autoUpdate` 1 updates
  // without asking.
  void checkForUpdateAtStartup(int autoUpdate);
  bool wait(uint32_t ms) const { return worker_.wait(ms); }

 private:
  enum class Mode { Interactive, Startup };
  void checkForUpdate();
  // On the worker: the check after the local version number is known.
  void runCheck(Mode mode, int autoUpdate, const std::string& localNumberText);
  // On the worker: downloads, checks and starts the update program; false
  // when it was refused.
  bool startUpdateProgram(const struct UpdateAnswer& answer);
  void tell(const char* message, UINT icon);
  void refuse(Mode mode);
  void deleteAnswerFile();
  std::string folderFile(const std::string& name) const { return context_.programFolder + name; }

  shell::WindowContext& context_;
  ui::Worker worker_;
};

// At start-up, before the information page reads the database: when either
// data file is missing, both are fetched; each replaces its file only when
// it arrived whole, signed and readable.
void ensureDefinitionFiles(const shell::WindowContext& context);

}  // namespace update
