// The options page of the main window: the eight boxes, the two option
// commands of the tray menu and their check marks, over settings::Options.
// What belongs to other subsystems (the start-up update check, the notice
// poll, the file-type dialog) comes in as hooks.
#pragma once

#include <functional>
#include <memory>

#include "shell/win32/window_page.h"
#include "settings/options.h"

namespace settings {

struct OptionHooks {
  std::function<void()> startupUpdateCheck;
  std::function<void()> startNoticePoll;
  std::function<void()> stopNoticePoll;
  std::function<void()> openFileTypeDialog;
};

class OptionsPage final : public shell::WindowPage, private OptionActions {
 public:
  OptionsPage(shell::WindowContext& context, OptionHooks hooks);

  // The loader of the start-up sequence (a Run value of an older version
  // becomes the logon task first).
  void load();
  const Options& options() const { return options_; }

  void onCommand(int id) override;
  std::optional<bool> commandChecked(int id) const override { return options_.trayChecked(id); }
  // The page heading 1033.
  void onEnter() override;

 private:
  void setBox(int boxId, bool checked) override;
  void startupUpdateCheck() override;
  void startAgent() override;
  void stopAgent() override;
  void writeStartupEntry() override;
  void deleteStartupEntry() override;
  bool startupEntryExists() override;
  void openScanLocationDialog() override;
  void openFileTypeDialog() override;
  void startNoticePoll() override;
  void stopNoticePoll() override;

  shell::WindowContext& context_;
  OptionHooks hooks_;
  Options options_;
};

}  // namespace settings
