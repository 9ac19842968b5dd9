// The trusted-zone manager (template 216): the trusted files or the trusted
// start-up entries as a check-box list; checked items can be deleted, after
// which the agent is told to forget its last trust verdict.
#pragma once

#include "platform/win32/win32_registry.h"
#include "realtime/trusted_items.h"
#include "ui/check_list_view.h"
#include "ui/dialog.h"
#include "ui/hover_button.h"
#include "ui/shell.h"

namespace realtime {

inline constexpr int kTrustedZoneDialog = 216;

class TrustedZoneDialog final : public ui::Dialog {
 public:
  INT_PTR run(HWND owner) { return runModal(kTrustedZoneDialog, owner); }

  TrustedKind mode() const { return mode_; }
  ui::CheckListView& list() { return list_; }

 protected:
  std::span<const Entry> messageTable() const override;

 private:
  INT_PTR onInitDialog(WPARAM, LPARAM);
  INT_PTR onFileMode(WPARAM, LPARAM);
  INT_PTR onStartupMode(WPARAM, LPARAM);
  INT_PTR onDelete(WPARAM, LPARAM);
  INT_PTR onClose(WPARAM, LPARAM);
  INT_PTR onEraseBackground(WPARAM, LPARAM);
  INT_PTR onLeftButtonDown(WPARAM, LPARAM);

  void setUpControls();
  void fill(TrustedKind mode);

  win32::Win32Registry registry_;
  settings::RegistryStore store_{registry_};
  TrustedKind mode_ = TrustedKind::File;
  ui::CheckListView list_;
  ui::HoverButton close_, delete_, ok_, file_, startup_;
  ui::Picture background_;
};

}  // namespace realtime
