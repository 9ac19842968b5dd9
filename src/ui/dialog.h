// The dialog layer: a window made from a dialog template whose messages are
// routed through a static table of the derived class, one entry per message
// (or per command id of WM_COMMAND, or per control id of WM_NOTIFY), to a
// member handler.
//
//   static constexpr ui::Dialog::Entry kTable[] = {
//       {WM_TIMER, 0, &bind<MyWindow, &MyWindow::onTimer>},
//       {WM_COMMAND, IDCANCEL, &bind<MyWindow, &MyWindow::onCancel>},
//   };
//
// A handler gets wParam and lParam and returns the message's result (for
// WM_INITDIALOG: whether the system should set the focus).
//
// What every skinned dialog of the main program shares is done here once:
// owner-drawn hover buttons are drawn on WM_DRAWITEM, check-box lists get
// their item-change notifications, and the modal loop swallows Enter and
// Escape and relays the dialog keys.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "ui/dialog_template.h"

namespace ui {

class Dialog {
 public:
  using Handler = INT_PTR (*)(Dialog& self, WPARAM wParam, LPARAM lParam);
  struct Entry {
    UINT message;
    // WM_COMMAND: the control or command id; WM_NOTIFY: the control id;
    // 0 for either: every id.
    WORD commandId;
    Handler handler;
  };

  Dialog() = default;
  virtual ~Dialog();
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  // Creates the window from dialog template `templateId` of this module,
  // without showing it (unless the template says WS_VISIBLE). After
  // makeFirst, only the controls it names are made here.
  HWND createModeless(int templateId, HWND parent = nullptr);
  HWND window() const { return window_; }

  // Creates the window, disables `owner` and runs a message loop until
  // endDialog; then destroys the window and gives endDialog's result (-1
  // when the window could not be made). A WM_QUIT met on the way ends the
  // loop and is posted again for the loop outside.
  INT_PTR runModal(int templateId, HWND owner = nullptr);
  // Ends runModal's loop (for a modeless window: destroys it).
  void endDialog(INT_PTR result);
  bool ended() const { return ended_; }

  // The check mark of a menu command, as the window's command-update
  // handlers give it (nullopt: the window has none for it).
  virtual std::optional<bool> commandChecked(int /*commandId*/) const { return std::nullopt; }

  // Runs this thread's message loop until WM_QUIT; returns its exit code.
  static int runMessageLoop();

  // The pre-translation of every loop of the main program: Enter and Escape
  // pressed in one of its dialogs are swallowed, and the dialog keys (Tab,
  // arrows) of those dialogs are handled. True when the message is done.
  static bool preTranslate(MSG& msg);

 protected:
  // From now on the window is made with only the controls `first` names (by
  // control id); createLaterControls makes the others.
  void makeFirst(std::function<bool(int controlId)> first) { makeFirst_ = std::move(first); }
  // Makes the next `most` of the controls makeFirst left out, in the
  // template's order, as the template describes them but hidden, with the
  // window's font (an item's creation data, which no template of this
  // program has, is not passed on). True once none is left.
  bool createLaterControls(size_t most = SIZE_MAX);
  // The same for the controls `which` names (by control id), at most `most`.
  bool createLaterControls(const std::function<bool(int controlId)>& which, size_t most = SIZE_MAX);
  // Where the controls made later go, in the window's client pixels: each
  // is made there instead of being moved afterwards (nullopt: where the
  // template puts it).
  void placeLaterControls(std::function<std::optional<RECT>(int controlId)> place) {
    placeLater_ = std::move(place);
  }

  virtual std::span<const Entry> messageTable() const = 0;
  // A message the table cannot name (a registered one): true when handled,
  // with its result.
  virtual bool onUnlistedMessage(UINT /*message*/, WPARAM, LPARAM, INT_PTR* /*result*/) { return false; }

  template <class D, INT_PTR (D::*Method)(WPARAM, LPARAM)>
  static INT_PTR bind(Dialog& self, WPARAM wParam, LPARAM lParam) {
    return (static_cast<D&>(self).*Method)(wParam, lParam);
  }

 private:
  static INT_PTR CALLBACK dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  const Entry* find(UINT message, WPARAM wParam, LPARAM lParam) const;
  // What every dialog does before its table; true when the message is done.
  static bool handleShared(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* result);

  static std::optional<DialogTemplate> readTemplate(HINSTANCE module, int templateId);

  HWND window_ = nullptr;
  std::function<bool(int)> makeFirst_;
  std::vector<DialogItem> later_;  // not made yet
  std::function<std::optional<RECT>(int)> placeLater_;
  bool modal_ = false;
  bool ended_ = false;
  INT_PTR result_ = 0;
};

}  // namespace ui
