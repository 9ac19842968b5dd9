// Server notices and usage counters: the poll of "/msg/control.html" with
// timer 3 of the main window, the pop-up of a new notice, and the two
// counter pages. Requests run on workers; what they bring is applied on the
// window's thread.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "shell/win32/window_page.h"
#include "ui/worker.h"
#include "update/notice_rules.h"

namespace update {

class NoticePopup;

inline constexpr UINT_PTR kNoticeTimer = 3;

class NoticeService {
 public:
  explicit NoticeService(shell::WindowContext& context);
  ~NoticeService();

  // pollServerNotice: fetches the control document; the reply's fields are
  // stored and timer 3 is armed with its period.
  void poll();
  // The option switched off: timer 3 stops.
  void stop();
  // Timer 3: shows a new notice, then polls again.
  void onTimer();
  // Requests a counter page and discards it.
  void hitCounter(const char* path);
  // The main window is going: the pop-up closes.
  void closePopup();

  bool wait(uint32_t ms) const;
  HWND popupWindow() const;
  const NoticeFields& fields() const { return fields_; }

 private:
  void applyReply(const std::string& reply);
  void showPopup();
  void openLink();

  shell::WindowContext& context_;
  NoticeFields fields_;
  std::string lastReply_;
  std::unique_ptr<NoticePopup> popup_;
  bool popupShown_ = false;
  ui::Worker pollWorker_;
  ui::Worker startCounter_;
  ui::Worker reportCounter_;
};

// The reply's bytes as text: up to the first zero byte, UTF-8 when it is
// valid UTF-8, else CP949.
std::string noticeText(const std::string& body);

}  // namespace update
