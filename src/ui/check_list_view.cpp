/*
 * Adds check boxes, and a check-all box in the header, to an owner-data list view, which keeps
 * neither texts nor check states itself. CheckListView keeps each row's texts and state image in
 * rows_ and answers the control's display requests from them. It subclasses the list so that
 * insert, set-text, set-state and delete messages sent to the control update rows_ as well. Clicks
 * and the space bar on a box become image changes here, each reported to the parent as a built
 * LVN_ITEMCHANGED. uncheckedRows_ decides the header image. attach must run before setUp and
 * initHeaderCheckBox, which use list_.
 */
#include "ui/check_list_view.h"

#include <windowsx.h>

#include <algorithm>

#include "common/text.h"
#include "ui/check_box_rules.h"

namespace ui {
namespace {

// Window property holding the CheckListView pointer, read back by of().
constexpr wchar_t kProperty[] = L"Torvane.CheckListView";
constexpr UINT_PTR kSubclassId = 0x7649;
constexpr int kCheckStripBitmap = 155;

// The state image index sits in bits 12 to 15 of a list item's state; for example,
// INDEXTOSTATEIMAGEMASK(2) is 0x2000, which gives 2 back.
int imageOf(UINT state) { return static_cast<int>((state & LVIS_STATEIMAGEMASK) >> 12); }

// A callback marker counts as no text.
bool isText(const wchar_t* text) { return text && text != LPSTR_TEXTCALLBACKW; }

}  // namespace

// Undoes attach only while the window still exists. After WM_NCDESTROY, subclassProc has already
// done this and set list_ to null.
CheckListView::~CheckListView() {
  if (list_ && IsWindow(list_)) {
    RemoveWindowSubclass(list_, subclassProc, kSubclassId);
    RemovePropW(list_, kProperty);
    HWND header = ListView_GetHeader(list_);
    if (header) Header_SetImageList(header, nullptr);
  }
  if (images_) ImageList_Destroy(images_);
}

bool CheckListView::attach(HWND dialog, int id) {
  HWND list = GetDlgItem(dialog, id);
  // Only owner-data lists are accepted, since the rows live in rows_ and not in the control.
  if (!list || !(GetWindowLongPtrW(list, GWL_STYLE) & LVS_OWNERDATA)) return false;
  list_ = list;
  SetPropW(list_, kProperty, this);
  // Subclassed from the start, so that the list's end is seen (and its
  // handle never used again) whether or not it gets the header box.
  SetWindowSubclass(list_, subclassProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
  // The check boxes are asked for with the texts.
  ListView_SetCallbackMask(list_, LVIS_STATEIMAGEMASK);
  return true;
}

// Columns are inserted in order, from index 0. The check-box style is added last, on top of
// whatever extendedStyles set.
void CheckListView::setUp(DWORD extendedStyles, const std::vector<ListColumn>& columns) {
  ListView_SetExtendedListViewStyle(list_, extendedStyles);
  int index = 0;
  for (const ListColumn& c : columns) {
    std::wstring title = text::widen(c.title);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
    column.fmt = c.centred ? LVCFMT_CENTER : LVCFMT_LEFT;
    column.cx = c.width;
    column.pszText = title.data();
    column.iSubItem = index;
    SendMessageW(list_, LVM_INSERTCOLUMNW, index++, reinterpret_cast<LPARAM>(&column));
  }
  const DWORD now = ListView_GetExtendedListViewStyle(list_);
  ListView_SetExtendedListViewStyle(list_, now | LVS_EX_CHECKBOXES);
}

// Runs its set-up once; later calls just return true. Returns false when the list has no header.
bool CheckListView::initHeaderCheckBox() {
  if (initialised_) return true;
  HWND header = ListView_GetHeader(list_);
  if (!header) return false;
  // The strip's three 16-pixel images, magenta transparent. Made from a
  // 24-bit list with the mask taken from the strip, which keeps the colours
  // of the 8-bit strip on every display depth.
  images_ = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 3, 3);
  if (HBITMAP strip = static_cast<HBITMAP>(LoadImageW(GetModuleHandleW(nullptr),
                                                      MAKEINTRESOURCEW(kCheckStripBitmap), IMAGE_BITMAP,
                                                      0, 0, LR_DEFAULTCOLOR))) {
    ImageList_AddMasked(images_, strip, RGB(255, 0, 255));
    DeleteObject(strip);
  }
  Header_SetImageList(header, images_);
  HDITEMW item{};
  item.mask = HDI_FORMAT | HDI_IMAGE;
  Header_GetItem(header, 0, &item);
  item.fmt |= HDF_IMAGE;
  // The header starts as "not all checked" until refreshHeaderImage or a click changes it.
  item.iImage = kImageUnchecked;
  Header_SetItem(header, 0, &item);
  shownHeaderImage_ = kImageUnchecked;
  initialised_ = true;
  return true;
}

// Reads the image straight from the header, or 0 when there is no header.
int CheckListView::headerImage() const {
  HWND header = list_ ? ListView_GetHeader(list_) : nullptr;
  if (!header) return 0;
  HDITEMW item{};
  item.mask = HDI_IMAGE;
  Header_GetItem(header, 0, &item);
  return item.iImage;
}

void CheckListView::setHeaderImage(int image) {
  HWND header = ListView_GetHeader(list_);
  HDITEMW item{};
  item.mask = HDI_IMAGE;
  item.iImage = image;
  Header_SetItem(header, 0, &item);
  shownHeaderImage_ = image;
}

void CheckListView::refreshHeaderImage() {
  if (!initialised_) return;
  // For example, three rows with one unchecked show image 1; once that row is checked,
  // uncheckedRows_ is 0 and image 2 shows.
  const int image = uncheckedRows_ > 0 ? kImageUnchecked : kImageChecked;
  // Setting a header item lays the list out again: only when it changes.
  if (image != shownHeaderImage_) setHeaderImage(image);
}

// Only the first column's box counts. The new header image becomes every row's image, so a click
// on "not all checked" (1) gives 2 and checks all rows, and a click on 2 unchecks them all.
void CheckListView::onHeaderItemClick(int item) {
  if (item != 0 || !initialised_) return;
  const int image = headerImageAfterClick(headerImage());
  setHeaderImage(image);
  setEveryRowImage(image == kImageChecked ? kImageChecked : kImageUnchecked);
}

// Answers the control's request for a cell. The text is the asked column's, empty past the row's
// texts, and cut to cchTextMax. The state image is given only for the first column. Requests for
// rows out of range are left unanswered.
void CheckListView::onGetDispInfo(NMLVDISPINFOW& request) const {
  LVITEMW& item = request.item;
  if (item.iItem < 0 || item.iItem >= rowCount()) return;
  const Row& row = rows_[static_cast<size_t>(item.iItem)];
  if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0) {
    const size_t column = static_cast<size_t>(std::max(item.iSubItem, 0));
    lstrcpynW(item.pszText, column < row.texts.size() ? row.texts[column].c_str() : L"", item.cchTextMax);
  }
  if ((item.mask & LVIF_STATE) && item.iSubItem == 0) {
    item.state = (item.state & ~LVIS_STATEIMAGEMASK) | INDEXTOSTATEIMAGEMASK(row.image);
    item.stateMask |= LVIS_STATEIMAGEMASK;
  }
}

// True for a state-image change in an LVN_ITEMCHANGED that tellCheckChanged is not sending at that
// moment.
bool CheckListView::isStrayCheckChange(const NMLISTVIEW& change) const {
  return !tellingCheckChange_ && (change.uChanged & LVIF_STATE) &&
         ((change.uOldState ^ change.uNewState) & LVIS_STATEIMAGEMASK);
}

// Texts are widened for storage; on picks the checked image.
void CheckListView::insertRow(int index, const std::vector<std::string>& texts, bool on) {
  Row row;
  row.texts.reserve(texts.size());
  for (const std::string& t : texts) row.texts.push_back(text::widen(t));
  row.image = on ? kImageChecked : kImageUnchecked;
  insertRowAt(index, std::move(row));
}

// These send messages to the list that the subclass catches: its delete cases update rows_ and the
// counts before the control removes the rows.
void CheckListView::deleteRow(int index) { ListView_DeleteItem(list_, index); }

void CheckListView::deleteAllRows() { ListView_DeleteAllItems(list_); }

// Rows out of range read as unchecked.
bool CheckListView::checked(int row) const {
  return row >= 0 && row < rowCount() && rows_[static_cast<size_t>(row)].image == kImageChecked;
}

void CheckListView::setChecked(int row, bool on) { setRowImage(row, on ? kImageChecked : kImageUnchecked); }

std::string CheckListView::text(int row, int column) const {
  if (row < 0 || row >= rowCount() || column < 0) return {};
  const Row& r = rows_[static_cast<size_t>(row)];
  return static_cast<size_t>(column) < r.texts.size() ? text::narrow(r.texts[static_cast<size_t>(column)]) : "";
}

// The index is clamped to 0..rowCount, so -1 adds at the start and a large index at the end, and
// the clamped place is returned. For example, with 5 rows, index 9 puts the row at 5.
int CheckListView::insertRowAt(int index, Row row) {
  const int at = std::clamp(index, 0, rowCount());
  if (row.image == kImageUnchecked) ++uncheckedRows_;
  rows_.insert(rows_.begin() + at, std::move(row));
  // The control's item count is now behind. subclassProc sets it before handling the next message.
  countBehind_ = true;
  // Once selections or focus may exist, those at or past at move one row down with their rows.
  if (marksMayExist_) moveMarksDown(at);
  // The control learns the count once, at the next message it gets.
  else if (!countPosted_) countPosted_ = PostMessageW(list_, WM_NULL, 0, 0) != FALSE;
  refreshHeaderImage();
  return at;
}

// Called before the control deletes the row; index must be in range.
void CheckListView::forgetRow(int index) {
  if (rows_[static_cast<size_t>(index)].image == kImageUnchecked) --uncheckedRows_;
  rows_.erase(rows_.begin() + index);
  refreshHeaderImage();
}

// An empty list holds no marks, so inserts skip the mark shift until noteMarksChange sees a mark
// again.
void CheckListView::forgetAllRows() {
  rows_.clear();
  uncheckedRows_ = 0;
  marksMayExist_ = false;
  refreshHeaderImage();
}

// The texts grow to reach column. A null or callback text is stored as empty.
void CheckListView::setRowText(int row, int column, const wchar_t* text) {
  std::vector<std::wstring>& texts = rows_[static_cast<size_t>(row)].texts;
  if (texts.size() <= static_cast<size_t>(column)) texts.resize(static_cast<size_t>(column) + 1);
  texts[static_cast<size_t>(column)] = isText(text) ? text : L"";
  ListView_RedrawItems(list_, row, row);
}

// Does nothing out of range or when the image is already set, so no redraw and no notice go out
// then.
void CheckListView::setRowImage(int row, int image) {
  if (row < 0 || row >= rowCount()) return;
  int& current = rows_[static_cast<size_t>(row)].image;
  const int before = current;
  if (before == image) return;
  current = image;
  uncheckedRows_ += uncheckedCountChange(before, image);
  ListView_RedrawItems(list_, row, row);
  // The parent hears of the change only after rows_ and uncheckedRows_ already hold it.
  tellCheckChanged(row, before, image);
  refreshHeaderImage();
}

// Sends one notice for each row whose image actually changes.
void CheckListView::setEveryRowImage(int image) {
  for (int row = 0; row < rowCount(); ++row) setRowImage(row, image);
}

// The row whose check box is under a client point, or -1 when the point misses a box or the list
// has no check boxes.
int CheckListView::checkBoxAt(LPARAM point) const {
  if (!(ListView_GetExtendedListViewStyle(list_) & LVS_EX_CHECKBOXES)) return -1;
  LVHITTESTINFO hit{};
  hit.pt = {GET_X_LPARAM(point), GET_Y_LPARAM(point)};
  const int row = ListView_HitTest(list_, &hit);
  return row >= 0 && row < rowCount() && (hit.flags & LVHT_ONITEMSTATEICON) ? row : -1;
}

void CheckListView::toggle(int row) {
  if (row < 0 || row >= rowCount()) return;
  const int image = rows_[static_cast<size_t>(row)].image;
  // XOR with 3 swaps 1 and 2; any other image value is left as it is.
  if (image == kImageUnchecked || image == kImageChecked) setRowImage(row, image ^ 3);
}

// Every selected row from from on, and the focus if it is at or past from, moves one down after an
// insert at from. All marks are cleared before any is set: with rows 2 and 3 selected, clearing 2
// and 3 and then setting 3 and 4 keeps both, where interleaving would lose 3.
void CheckListView::moveMarksDown(int from) {
  std::vector<int> moved;
  for (int row = from - 1; (row = ListView_GetNextItem(list_, row, LVNI_SELECTED)) >= 0;) moved.push_back(row);
  const int focused = ListView_GetNextItem(list_, -1, LVNI_FOCUSED);
  for (int row : moved) ListView_SetItemState(list_, row, 0, LVIS_SELECTED);
  for (int row : moved) ListView_SetItemState(list_, row + 1, LVIS_SELECTED, LVIS_SELECTED);
  if (focused >= from) ListView_SetItemState(list_, focused + 1, LVIS_FOCUSED, LVIS_FOCUSED);
}

// Looks at a notice from the control and sets marksMayExist_ on a range state change, or when an
// item becomes selected or focused. Only forgetAllRows clears it.
void CheckListView::noteMarksChange(const NMHDR& notice) {
  if (notice.code == LVN_ODSTATECHANGED) marksMayExist_ = true;
  if (notice.code != LVN_ITEMCHANGED) return;
  const auto& change = reinterpret_cast<const NMLISTVIEW&>(notice);
  if ((change.uChanged & LVIF_STATE) && (change.uNewState & (LVIS_SELECTED | LVIS_FOCUSED))) marksMayExist_ = true;
}

// Sets the count without scrolling or invalidating every item, then repaints once.
void CheckListView::catchUpCount() {
  countBehind_ = countPosted_ = false;
  ListView_SetItemCountEx(list_, rowCount(), LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
  InvalidateRect(list_, nullptr, FALSE);
}

// Builds the notice the control would send for a check change, with both images in state-image
// bits. tellingCheckChange_ stays set while the parent handles it, which is what
// isStrayCheckChange checks.
void CheckListView::tellCheckChanged(int row, int before, int after) {
  NMLISTVIEW change{};
  change.hdr.hwndFrom = list_;
  change.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(list_));
  change.hdr.code = LVN_ITEMCHANGED;
  change.iItem = row;
  change.uChanged = LVIF_STATE;
  change.uOldState = INDEXTOSTATEIMAGEMASK(before);
  change.uNewState = INDEXTOSTATEIMAGEMASK(after);
  tellingCheckChange_ = true;
  SendMessageW(GetParent(list_), WM_NOTIFY, change.hdr.idFrom, reinterpret_cast<LPARAM>(&change));
  tellingCheckChange_ = false;
}

// Returns true when the message is fully answered here; false lets subclassProc pass it on to the
// control.
bool CheckListView::answerItemMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const int row = static_cast<int>(wParam);
  const bool isRow = row >= 0 && row < rowCount();
  switch (message) {
    case LVM_INSERTITEMW: {
      const auto& item = *reinterpret_cast<const LVITEMW*>(lParam);
      // Only whole items can be inserted; inserting a subitem fails with -1.
      if (item.iSubItem != 0) {
        *result = -1;
        return true;
      }
      Row inserted;
      // Only the first column's text comes from the message. The row starts unchecked unless the
      // message names a state image.
      inserted.texts.emplace_back((item.mask & LVIF_TEXT) && isText(item.pszText) ? item.pszText : L"");
      inserted.image = (item.mask & LVIF_STATE) && (item.stateMask & LVIS_STATEIMAGEMASK)
                           ? imageOf(item.state)
                           : kImageUnchecked;
      *result = insertRowAt(item.iItem, std::move(inserted));
      return true;
    }
    case LVM_SETITEMTEXTW: {
      const auto& item = *reinterpret_cast<const LVITEMW*>(lParam);
      if (isRow && item.iSubItem >= 0) setRowText(row, item.iSubItem, item.pszText);
      *result = isRow;
      return true;
    }
    case LVM_SETITEMSTATE: {
      const auto& item = *reinterpret_cast<const LVITEMW*>(lParam);
      // Without the state image in the mask, the control handles the message alone.
      if (!(item.stateMask & LVIS_STATEIMAGEMASK)) return false;
      // Row -1 means every row, as it does for the control.
      if (row == -1) setEveryRowImage(imageOf(item.state));
      else setRowImage(row, imageOf(item.state));
      // What the control keeps itself (selection, focus) goes on to it.
      LVITEMW rest = item;
      rest.stateMask &= ~LVIS_STATEIMAGEMASK;
      *result = (row == -1 || isRow) &&
                (!rest.stateMask || DefSubclassProc(list_, message, wParam, reinterpret_cast<LPARAM>(&rest)));
      return true;
    }
    case LVM_DELETEITEM:
      // A delete for a row out of range goes to the control unchanged.
      if (!isRow) return false;
      forgetRow(row);
      *result = DefSubclassProc(list_, message, wParam, lParam);
      return true;
    case LVM_DELETEALLITEMS:
      forgetAllRows();
      *result = DefSubclassProc(list_, message, wParam, lParam);
      return true;
    default:
      return false;
  }
}

// Null for a null window or for one that was never attached.
CheckListView* CheckListView::of(HWND window) {
  return window ? static_cast<CheckListView*>(GetPropW(window, kProperty)) : nullptr;
}

LRESULT CALLBACK CheckListView::subclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                             UINT_PTR, DWORD_PTR data) {
  auto* self = reinterpret_cast<CheckListView*>(data);
  // The count catch-up runs at the start of every message except the two destroy messages, so the
  // control knows the rows before it answers.
  if (self->countBehind_ && message != WM_DESTROY && message != WM_NCDESTROY) self->catchUpCount();
  LRESULT answer = 0;
  if (self->answerItemMessage(message, wParam, lParam, &answer)) return answer;
  if (message == WM_NOTIFY) {
    // The header tells its parent, the list, of clicks on its items.
    const auto* header = reinterpret_cast<const NMHEADERW*>(lParam);
    if (header->hdr.hwndFrom == ListView_GetHeader(window) &&
        (header->hdr.code == HDN_ITEMCLICKW || header->hdr.code == HDN_ITEMCLICKA))
      self->onHeaderItemClick(header->iItem);
  }
  // The control keeps no check boxes of an owner-data list: a click on a
  // box, or the space bar, turns it here once the control has told the
  // parent of the click (the parent still sees the state before it).
  if (message == WM_LBUTTONDOWN) {
    // The box under the click is found before the control handles the click.
    const int row = self->checkBoxAt(lParam);
    const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
    self->toggle(row);
    return result;
  }
  if (message == WM_KEYDOWN && wParam == VK_SPACE) {
    const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
    self->toggle(ListView_GetNextItem(window, -1, LVNI_FOCUSED));
    return result;
  }
  // The subclass and the property are removed with the window, and list_ is cleared so the
  // destructor does not touch the handle.
  if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(window, subclassProc, kSubclassId);
    RemovePropW(window, kProperty);
    self->list_ = nullptr;
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace ui
