// The dialog that sets the folder a full scan examines ("ScanLocation"):
// an edit box, the folder picker, "use the default" and apply / cancel.
#pragma once

#include "settings/registry_store.h"
#include "ui/dialog.h"

namespace settings {

inline constexpr int kScanLocationDialog = 233;

class ScanLocationDialog final : public ui::Dialog {
 public:
  explicit ScanLocationDialog(RegistryStore& store) : store_(store) {}
  void run(HWND owner) { runModal(kScanLocationDialog, owner); }

 protected:
  std::span<const Entry> messageTable() const override;

 private:
  INT_PTR onInitDialog(WPARAM, LPARAM);
  INT_PTR onDefault(WPARAM, LPARAM);
  INT_PTR onBrowse(WPARAM, LPARAM);
  INT_PTR onApply(WPARAM, LPARAM);
  INT_PTR onCancel(WPARAM, LPARAM);
  INT_PTR onClose(WPARAM, LPARAM);

  RegistryStore& store_;
};

}  // namespace settings
