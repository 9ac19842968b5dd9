// The server-notice pop-up: a borderless 300 × 225 window that slides up
// from the lower right corner above the task bar, shows the notice text
// over its background picture, opens the notice's link when its body is
// clicked and closes by itself 10 seconds after it has slid in.
#pragma once

#include <functional>
#include <string>

#include "ui/dialog.h"

namespace update {

inline constexpr int kNoticeDialog = 234;
inline constexpr int kNoticeWidth = 300;
inline constexpr int kNoticeHeight = 225;

class NoticePopup final : public ui::Dialog {
 public:
  struct Handlers {
    std::function<void()> closed;         // the pop-up has closed (any way)
    std::function<void()> bodyClicked;    // before it closes
  };
  NoticePopup(std::string text, Handlers handlers);
  ~NoticePopup() override;

  bool create(HWND owner);
  void setStepDelay(unsigned ms) { stepDelayMs_ = ms; }
  void slideIn();
  void close();

 protected:
  std::span<const Entry> messageTable() const override;

 private:
  INT_PTR onInitDialog(WPARAM, LPARAM);
  INT_PTR onEraseBackground(WPARAM, LPARAM);
  INT_PTR onControlColour(WPARAM, LPARAM);
  INT_PTR onMouseMove(WPARAM, LPARAM);
  INT_PTR onLeftButtonDown(WPARAM, LPARAM);
  INT_PTR onTimer(WPARAM, LPARAM);
  INT_PTR onDestroy(WPARAM, LPARAM);

  std::string text_;
  Handlers handlers_;
  unsigned stepDelayMs_ = 12;
  bool overHotArea_ = false;
  bool closing_ = false;
  HBITMAP background_ = nullptr;
  HFONT font_ = nullptr;
};

}  // namespace update
