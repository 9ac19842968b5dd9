// The alert window (template 219): a small topmost skinned window that shows
// the agent's pending finding (time, object, name) and asks whether to trust
// it, let it be this time or block it. The finding is read once, when the
// window opens; an answer hides the window.
#pragma once

#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_processes.h"
#include "platform/win32/win32_registry.h"
#include "quarantine/win32/machine_quarantine.h"
#include "realtime/alert_answer.h"
#include "ui/dialog.h"
#include "ui/hover_button.h"
#include "ui/shell.h"

namespace realtime {

inline constexpr int kAlertDialog = 219;

class AgentAlertDialog final : public ui::Dialog {
 public:
  // `history` records the answer (none: not recorded).
  explicit AgentAlertDialog(history::HistoryRecorder* history = nullptr);

  // Makes the window (no parent) and shows it; false when it could not be made.
  bool open();
  // Whether the user has answered (the window is hidden then).
  bool answered() const { return answered_; }
  const AlertItem& item() const { return item_; }

 protected:
  std::span<const Entry> messageTable() const override;

 private:
  INT_PTR onInitDialog(WPARAM, LPARAM);
  INT_PTR onConfidence(WPARAM, LPARAM);
  INT_PTR onSkip(WPARAM, LPARAM);
  INT_PTR onBlock(WPARAM, LPARAM);
  INT_PTR onEraseBackground(WPARAM, LPARAM);
  INT_PTR onControlColour(WPARAM, LPARAM);
  INT_PTR onLeftButtonDown(WPARAM, LPARAM);
  INT_PTR onDestroy(WPARAM, LPARAM);

  void setUpControls();
  // Shows the answer's message and hides the window.
  void finish(const std::string& message);

  win32::Win32Registry registry_;
  settings::RegistryStore store_{registry_};
  win32::Win32Processes processes_;
  win32::Win32FileSystem files_;
  win32::MachineQuarantine quarantine_;
  quarantine::ProtectedItems protectedItems_ = win32::machineProtectedItems();
  AlertPorts ports_;
  AlertItem item_;
  bool answered_ = false;
  ui::HoverButton confidence_, block_, skip_, close_;
  ui::Picture background_;
};

}  // namespace realtime
