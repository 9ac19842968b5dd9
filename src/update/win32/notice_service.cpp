#include "update/win32/notice_service.h"

#include "shell/window_texts.h"
#include "common/text.h"
#include "settings/key_layout.h"
#include "ui/shell.h"
#include "update/win32/http_client.h"
#include "update/win32/notice_popup.h"

namespace update {
namespace {

constexpr unsigned kSlideStepMs = 7;

}  // namespace

std::string noticeText(const std::string& body) {
  const std::string bytes = body.substr(0, body.find('\0'));
  if (text::utf16ToUtf8(text::utf8ToUtf16(bytes)) == bytes) return bytes;
  return text::cp949ToUtf8(bytes);
}

NoticeService::NoticeService(shell::WindowContext& context) : context_(context) {}
NoticeService::~NoticeService() = default;

void NoticeService::poll() {
  // A poll still running (or its error box still open) is not doubled.
  if (pollWorker_.running()) return;
  pollWorker_.start([this] {
    const Download reply = httpGet(context_.serverUrl + kNoticePath, kNoticeBodyLimit);
    // No connection: the poll ends silently and the timer keeps its period.
    if (!reply.connected) return;
    if (!reply.transportOk) {
      // An internet error after the connection: its text, in one box at a
      // time (this worker waits for the box, so no other poll starts).
      context_.queue->flush();
      ui::messageBox(context_.window, internetErrorText(reply.error), shell::kProductCaption, MB_OK | MB_ICONERROR);
      return;
    }
    const std::string text = reply.status == 200 && !reply.cutShort ? noticeText(reply.body) : std::string();
    NoticeService* self = this;
    context_.queue->post([self, text] { self->applyReply(text); });
  });
}

void NoticeService::applyReply(const std::string& reply) {
  lastReply_ = reply;
  fields_.apply(reply);
  SetTimer(context_.window, kNoticeTimer, static_cast<UINT>(fields_.pollPeriodMs()), nullptr);
}

void NoticeService::stop() { KillTimer(context_.window, kNoticeTimer); }

void NoticeService::onTimer() {
  if (fields_.announced()) {
    const std::string stored = context_.store->readString(keys::kRoot, keys::kMain, keys::value::kMessage, keys::kDefault);
    if (isNewNotice(stored, fields_.field[2])) {
      if (!popupShown_) showPopup();
      context_.store->writeString(keys::kRoot, keys::kMain, keys::value::kMessage, fields_.field[2]);
    }
  }
  poll();
}

void NoticeService::showPopup() {
  NoticeService* self = this;
  NoticePopup::Handlers handlers;
  handlers.bodyClicked = [self] { self->openLink(); };
  handlers.closed = [self] {
    self->popupShown_ = false;
    // The pop-up is deleted after its own messages are done.
    self->context_.queue->post([self] {
      if (self->popup_ && !self->popup_->window()) self->popup_.reset();
    });
  };
  popup_ = std::make_unique<NoticePopup>(fields_.field[3], std::move(handlers));
  if (!popup_->create(context_.window)) {
    popup_.reset();
    return;
  }
  popup_->setStepDelay(kSlideStepMs);
  popupShown_ = true;
  popup_->slideIn();
}

void NoticeService::openLink() {
  // Only an http:// or https:// address is opened, with the default browser.
  ui::openWebPage(text::trim(fields_.field[4]));
  hitCounter(kReportCounterPath);
}

void NoticeService::hitCounter(const char* path) {
  ui::Worker& worker = std::string_view(path) == kRunCounterPath ? startCounter_ : reportCounter_;
  if (worker.running()) return;
  const std::string url = context_.serverUrl + path;
  worker.start([url] { httpGet(url, 1024); });
}

void NoticeService::closePopup() {
  if (popup_) popup_->close();
  popup_.reset();
  popupShown_ = false;
}

bool NoticeService::wait(uint32_t ms) const {
  return pollWorker_.wait(ms) && startCounter_.wait(ms) && reportCounter_.wait(ms);
}

HWND NoticeService::popupWindow() const { return popup_ ? popup_->window() : nullptr; }

}  // namespace update
