/*
 * Keeps one dialog object per alert the agent posts, and opens the trusted-zone manager on its
 * command.
 */
#include "realtime/win32/real_time_front_end.h"

#include <algorithm>

#include "realtime/win32/trusted_zone_dialog.h"

namespace realtime {
namespace {

// The window goes before its object, so that its destroy handler runs.
void destroy(std::unique_ptr<AgentAlertDialog>& alert) {
  if (alert->window()) DestroyWindow(alert->window());
  alert.reset();
}

}  // namespace

void RealTimeFrontEnd::onCommand(int id) {
  if (id != kTrustedZoneCommand) return;
  TrustedZoneDialog dialog;
  dialog.run(context_.window);
}

void RealTimeFrontEnd::onAgentAlert() {
  // destroy leaves a null pointer in place, and erase then removes those. A window that fails to
  // open is freed on return.
  for (auto& alert : alerts_)
    if (alert->answered() || !alert->window()) destroy(alert);
  std::erase(alerts_, nullptr);
  auto alert = std::make_unique<AgentAlertDialog>(context_.history);
  if (alert->open()) alerts_.push_back(std::move(alert));
}

void RealTimeFrontEnd::closeAlerts() {
  for (auto& alert : alerts_) destroy(alert);
  alerts_.clear();
}

}  // namespace realtime
