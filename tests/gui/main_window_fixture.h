// The main window made in a window test: open it, send it a command, save
// a screenshot of it. The tests that derive from it add their own set-up.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/win32/main_window.h"
#include "gui/gui_harness.h"
#include "platform/win32/win32_registry.h"
#include "settings/key_layout.h"
#include "settings/registry_store.h"
#include "support/screenshot.h"

namespace gui {

class MainWindowFixture : public ::testing::Test {
 protected:
  // Every window test talks to a server address where nothing answers and
  // polls no notices, so none reaches a server another test left running.
  void SetUp() override {
    serverStore_.writeString(keys::kRoot, keys::kMain, "ServerUrl", kSilentServer);
    serverStore_.writeString(keys::kRoot, keys::kMain, keys::value::kRealTimeMsg, "0");
  }
  void TearDown() override {
    window_.reset();
    serverStore_.deleteValue(keys::kRoot, keys::kMain, "ServerUrl");
    serverStore_.deleteValue(keys::kRoot, keys::kMain, keys::value::kRealTimeMsg);
  }
  static constexpr const char* kSilentServer = "http://127.0.0.1:9";

  HWND open() {
    window_ = std::make_unique<app::MainWindow>("");
    HWND w = window_->create();
    pump(300);
    return w;
  }
  void command(int id) {
    SendMessageW(window_->window(), WM_COMMAND, id, 0);
    pump(100);
  }
  void shot(const std::string& name) {
    pump(200);
    testing_support::saveScreenshot(window_->window(), name);
  }

  std::unique_ptr<app::MainWindow> window_;

 private:
  win32::Win32Registry serverRegistry_;
  settings::RegistryStore serverStore_{serverRegistry_};
};

}  // namespace gui
