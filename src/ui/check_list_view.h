// A report list view with a check-all box in the header of its first
// column. The box checks or clears every row and always shows whether all
// rows are checked.
//
// The list is an owner-data list: its rows (texts and check boxes) live
// here, and the control asks for them as it draws or is read, which keeps
// filling a list of many thousand rows cheap. The list's item messages
// (insert, delete, set text, set state) are answered here as well, so
// whoever drives the control by its messages, from this process or another,
// sees an ordinary list. A check box that changes tells the list's parent
// with LVN_ITEMCHANGED, as the control does for its own rows.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <deque>
#include <string>
#include <vector>

namespace ui {

struct ListColumn {
  const char* title;
  int width;
  bool centred = false;
};

class CheckListView {
 public:
  CheckListView() = default;
  ~CheckListView();
  CheckListView(const CheckListView&) = delete;
  CheckListView& operator=(const CheckListView&) = delete;

  // Fails for a control made without LVS_OWNERDATA.
  bool attach(HWND dialog, int id);
  HWND window() const { return list_; }

  // Sets the extended styles, inserts the columns left to right and adds
  // the check-box style once more, as the main window sets up each list.
  void setUp(DWORD extendedStyles, const std::vector<ListColumn>& columns);

  // Installs the header box (bitmap 155); once per list.
  bool initHeaderCheckBox();
  bool headerBoxInstalled() const { return initialised_; }
  int headerImage() const;

  void onHeaderItemClick(int item);
  // The control asks for a row's texts and state image.
  void onGetDispInfo(NMLVDISPINFOW& request) const;
  // An item change that claims a check box changed, sent by the control
  // itself: the check boxes live here, so it is none of the parent's news.
  bool isStrayCheckChange(const NMLISTVIEW& change) const;
  // The control's notices of selection and focus: until there are any,
  // a new row moves none.
  void noteMarksChange(const NMHDR& notice);

  // Row helpers (UTF-8 texts).
  int rowCount() const { return static_cast<int>(rows_.size()); }
  void insertRow(int index, const std::vector<std::string>& texts, bool checked);
  void deleteRow(int index);
  void deleteAllRows();
  bool checked(int row) const;
  void setChecked(int row, bool on);
  std::string text(int row, int column) const;

  static CheckListView* of(HWND window);

 private:
  struct Row {
    std::vector<std::wstring> texts;
    int image = 0;  // the state image: 1 unchecked, 2 checked
  };

  static LRESULT CALLBACK subclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR id, DWORD_PTR data);
  // The list's item messages, answered from the rows; false for others.
  bool answerItemMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  int insertRowAt(int index, Row row);
  void forgetRow(int index);
  void forgetAllRows();
  void setRowText(int row, int column, const wchar_t* text);
  void setRowImage(int row, int image);
  void setEveryRowImage(int image);
  // The row whose check box is at a point of the list, else -1.
  int checkBoxAt(LPARAM point) const;
  void toggle(int row);
  // Selection and focus belong to the control, by index: they follow the
  // rows below a new one.
  void moveMarksDown(int from);
  // Rows are added without a word to the control (each count it is told
  // lays out and draws a visible list): it learns the count before it
  // handles its next message, and a posted one makes sure there is one.
  void catchUpCount();
  void tellCheckChanged(int row, int before, int after);
  void setHeaderImage(int image);
  // The header box as the count of unchecked rows says.
  void refreshHeaderImage();

  HWND list_ = nullptr;
  bool initialised_ = false;
  std::deque<Row> rows_;
  int uncheckedRows_ = 0;
  int shownHeaderImage_ = 0;
  bool tellingCheckChange_ = false;
  bool countBehind_ = false;
  bool countPosted_ = false;
  bool marksMayExist_ = false;
  HIMAGELIST images_ = nullptr;
};

}  // namespace ui
