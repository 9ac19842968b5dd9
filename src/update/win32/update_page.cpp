#include "update/win32/update_page.h"

#include <windows.h>
#include <shellapi.h>

#include "scan/win32/startup_database.h"
#include "shell/window_texts.h"
#include "common/file_io.h"
#include "common/text.h"
#include "common/web_address.h"
#include "history/history_recorder.h"
#include "platform/win32/system_folders.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_registry.h"
#include "scan/definition_database.h"
#include "ui/shell.h"
#include "update/information_texts.h"
#include "update/update_rules.h"
#include "update/win32/http_client.h"
#include "update/win32/signature_check.h"
#include "update/win32/signed_download.h"

namespace update {
namespace {

// Bounds of what the server may send.
constexpr size_t kAnswerLimit = 16 * 1024;
constexpr size_t kProgramLimit = 64 * 1024 * 1024;
constexpr DWORD kAfterStartWaitMs = 500;
constexpr DWORD kFinishingCheckWaitMs = 300;
// However slowly the server sends, the data files fetched at start-up give
// up after this long (the window does not wait for them).
constexpr uint64_t kDefinitionFilesDeadlineMs = 120000;
constexpr const char* kAnswerName = "check.php";

bool isHexDigest(const std::string& text) {
  return text.size() == 64 && text.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

scan::DefinitionDatabase loadDatabase(const std::string& path) {
  win32::Win32FileSystem files;
  return scan::DefinitionDatabase::load(files, path);
}

}  // namespace

ArrivedFiles ensureDefinitionFiles(const std::string& serverUrl, const std::string& folder,
                                   history::HistoryRecorder* history) {
  ArrivedFiles arrived;
  if (win32::pathExists(folder + kDatabaseFile.name) && win32::pathExists(folder + kKillbitListFile.name))
    return arrived;
  win32::Win32Registry registry;
  settings::RegistryStore store(registry);
  InstalledVersions versions(store);
  const Deadline deadline = deadlineAfter(kDefinitionFilesDeadlineMs);
  const PublicKey& key = updatePublicKey();
  const auto install = [&](const DataFile& file) {
    const bool installed = installDataFile(serverUrl, folder, file, key, versions, deadline) == Install::Installed;
    history::recordTo(history, history::makeEvent(history::kDataFile, file.name, folder + file.name,
                                                  installed ? "replaced" : "not replaced"));
    return installed;
  };
  arrived.database = install(kDatabaseFile);
  arrived.killbitList = install(kKillbitListFile);
  return arrived;
}

void UpdatePage::onCommand(int) { checkForUpdate(); }

void UpdatePage::checkForUpdate() {
  const int busy = context_.flags.busy.load();
  if (busy == 1) {
    ui::messageBox(context_.window, shell::kBusyMessage, ui::applicationCaption(), MB_OK);
    return;
  }
  if (busy != 0) return;
  // A check that is just ending (its last box closed) is waited for
  // briefly; one still waiting on the server keeps this click from doubling it.
  if (worker_.running() && !worker_.wait(kFinishingCheckWaitMs)) return;
  worker_.start([this] {
    const std::string version = localDatabaseVersion();
    shell::WindowContext* context = &context_;
    context_.queue->post([context, version] {
      context->database().setVersionTexts(version, context->database().texts().lastUpdate);
      context->setText(1004, versionLabel(version));
    });
    runCheck(Mode::Interactive, 0, versionNumberText(version));
  });
}

void UpdatePage::checkForUpdateAtStartup(int autoUpdate) {
  if (worker_.running() && !worker_.wait(kFinishingCheckWaitMs)) return;
  worker_.start([this, autoUpdate] {
    // The connection test: the server's root answers at all.
    if (!httpGet(context_.serverUrl + "/", 1024).connected) return;
    runCheck(Mode::Startup, autoUpdate, versionNumberText(localDatabaseVersion()));
  });
}

std::string UpdatePage::localDatabaseVersion() const {
  // At start-up the data files may still be arriving.
  context_.database().waitUntilRead();
  return loadDatabase(context_.databasePath()).version();
}

void UpdatePage::tell(const char* message, UINT icon) {
  context_.queue->flush();
  ui::messageBox(context_.window, message, shell::kProductCaption, MB_OK | icon);
}

void UpdatePage::refuse(Mode mode) {
  deleteAnswerFile();
  if (mode == Mode::Interactive) tell(kRefusedMessage, MB_ICONWARNING);
}

void UpdatePage::recordCheck(const std::string& outcome) {
  history::recordTo(context_.history, history::makeEvent(history::kUpdate, "", context_.serverUrl + kAnswerPath,
                                                         outcome));
}

void UpdatePage::deleteAnswerFile() { DeleteFileW(text::widen(folderFile(kAnswerFile)).c_str()); }

void UpdatePage::runCheck(Mode mode, int autoUpdate, const std::string& localNumberText) {
  // The check decides from the answer it verified itself, never from a
  // "check.ini" left behind or put there by someone else.
  deleteAnswerFile();
  const SignedFile answerFile = fetchSigned(context_.serverUrl + kAnswerPath, kAnswerLimit, updatePublicKey());
  if (answerFile.verdict == Fetch::Unsigned || answerFile.verdict == Fetch::BadSignature) {
    recordCheck("refused: the answer is not signed by us");
    refuse(mode);
    return;
  }
  // Anything but a verified answer reads as server version 0.
  UpdateAnswer answer;
  if (answerFile.verdict == Fetch::Good) {
    win32::Win32Registry registry;
    settings::RegistryStore store(registry);
    InstalledVersions versions(store);
    // An answer older than one already acted on is a replay.
    if (versions.isRollback(kAnswerName, answerFile.version)) {
      refuse(mode);
      return;
    }
    versions.recordInstalled(kAnswerName, answerFile.version);
    fileio::writeWholeFile(folderFile(kAnswerFile), answerFile.body);
    answer = parseUpdateAnswer(answerFile.body);
  }
  if (!isUpdateAvailable(versionNumber(localNumberText), answer.serverVersion)) {
    deleteAnswerFile();
    recordCheck("up to date");
    if (mode == Mode::Interactive) tell(kUpToDateMessage, MB_ICONINFORMATION);
    return;
  }
  if (mode == Mode::Interactive || autoUpdate == 0) {
    context_.queue->flush();
    if (ui::messageBox(context_.window, kAskMessage, shell::kProductCaption, MB_YESNO | MB_ICONQUESTION) != IDYES) {
      recordCheck("declined");
      deleteAnswerFile();
      return;
    }
  }
  if (!startUpdateProgram(answer)) {
    recordCheck("refused: the update program " + answer.name + " is not the signed one or did not start");
    refuse(mode);
    return;
  }
  recordCheck("update program " + answer.name + " started");
  if (mode == Mode::Startup) {
    deleteAnswerFile();
    return;
  }
  Sleep(kAfterStartWaitMs);
  const scan::DefinitionDatabase database = loadDatabase(context_.databasePath());
  const std::string version = database.version();
  const std::string lastUpdate = lastUpdateText(database.info());
  shell::WindowContext* context = &context_;
  context_.queue->post([context, version, lastUpdate] {
    context->setText(1004, version);
    context->database().setVersionTexts(context->database().texts().version, lastUpdate);
    context->setText(1005, lastUpdate);
  });
  deleteAnswerFile();
  tell(kDoneMessage, MB_ICONINFORMATION);
}

bool UpdatePage::startUpdateProgram(const UpdateAnswer& answer) {
  // Only the program folder is written, only a signed digest's file is run.
  if (!isSafeFileName(answer.name) || !web::isWebAddress(answer.url) || !isHexDigest(answer.sha256)) return false;
  const Download program = httpGet(answer.url, kProgramLimit);
  if (!isCompleteDownload(program) || hexUpper(sha256(program.body)) != answer.sha256) return false;
  const std::string path = folderFile(answer.name);
  if (!replaceFile(path, program.body)) return false;
  const HINSTANCE started = ShellExecuteW(nullptr, L"open", text::widen(path).c_str(), nullptr, L".", SW_SHOWNORMAL);
  return reinterpret_cast<INT_PTR>(started) > 32;
}

}  // namespace update
