// The quarantine and history window (template 240): the quarantined items as
// a check-box list, newest first, with Restore and Delete, and the protection
// history, newest first, with an export to CSV. Opened from the scan page and
// the tray menu.
#pragma once

#include <string>
#include <vector>

#include "quarantine/win32/machine_quarantine.h"
#include "ui/check_list_view.h"
#include "ui/dialog.h"
#include "ui/hover_button.h"
#include "ui/shell.h"

namespace quarantine {

inline constexpr int kQuarantineDialog = 240;

namespace texts {
inline constexpr const char* kSelectItems = "항목을 선택해주세요.";
inline constexpr const char* kRestored = "선택한 항목을 복원하였습니다.";
inline constexpr const char* kNotRestored = "복원하지 못한 항목이 있습니다.";
inline constexpr const char* kConfirmDelete = "선택한 항목을 영구히 삭제하시겠습니까?\n삭제한 항목은 복원할 수 없습니다.";
inline constexpr const char* kDeleted = "선택한 항목을 영구히 삭제하였습니다.";
inline constexpr const char* kExported = "검사 기록을 저장하였습니다.";
inline constexpr const char* kNotExported = "검사 기록을 저장하지 못하였습니다.";
}  // namespace texts

class QuarantineDialog final : public ui::Dialog {
 public:
  enum class Mode { Items, History };

  INT_PTR run(HWND owner) { return runModal(kQuarantineDialog, owner); }

  Mode mode() const { return mode_; }
  // Writes the history as CSV to `path`; false when it cannot be written.
  bool exportHistory(const std::string& path);

 protected:
  std::span<const Entry> messageTable() const override;

 private:
  INT_PTR onInitDialog(WPARAM, LPARAM);
  INT_PTR onItemsMode(WPARAM, LPARAM);
  INT_PTR onHistoryMode(WPARAM, LPARAM);
  INT_PTR onRestore(WPARAM, LPARAM);
  INT_PTR onDelete(WPARAM, LPARAM);
  INT_PTR onExport(WPARAM, LPARAM);
  INT_PTR onClose(WPARAM, LPARAM);
  INT_PTR onEraseBackground(WPARAM, LPARAM);
  INT_PTR onLeftButtonDown(WPARAM, LPARAM);

  void setUpControls();
  void show(Mode mode);
  void fillItems();
  void fillHistory();
  // The IDs of the checked rows of the item list, top first.
  std::vector<std::string> checkedIds() const;

  win32::MachineQuarantine quarantine_;
  Mode mode_ = Mode::Items;
  ui::CheckListView items_, history_;
  ui::HoverButton close_, ok_, itemsTab_, historyTab_, restore_, delete_, export_;
  ui::Picture background_;
};

}  // namespace quarantine
