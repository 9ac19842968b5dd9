// The main program's side of real-time protection: an alert window for each
// alert the agent posts, and the trusted-zone manager behind its menu command.
#pragma once

#include <memory>
#include <vector>

#include "shell/win32/window_page.h"
#include "realtime/win32/agent_alert_dialog.h"

namespace realtime {

inline constexpr int kTrustedZoneCommand = 32785;

class RealTimeFrontEnd final : public shell::WindowPage {
 public:
  explicit RealTimeFrontEnd(shell::WindowContext& context) : context_(context) {}
  ~RealTimeFrontEnd() override { closeAlerts(); }

  void onCommand(int id) override;

  // An alert of the agent: one more alert window, shown. Windows already
  // answered (hidden) are let go first, so a long run does not collect them.
  void onAgentAlert();
  // Destroys every alert window (with the main window).
  void closeAlerts();

  // The alert windows that exist, oldest first (for the tests).
  const std::vector<std::unique_ptr<AgentAlertDialog>>& alerts() const { return alerts_; }

 private:
  shell::WindowContext& context_;
  std::vector<std::unique_ptr<AgentAlertDialog>> alerts_;
};

}  // namespace realtime
