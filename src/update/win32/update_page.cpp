/*
 * Keeps the definition files present and runs the update check against the server named by the
 * window context. ensureDefinitionFiles fetches both signed data files only when either one is
 * missing. Both checks start on worker_ and meet in runCheck. runCheck fetches the signed answer,
 * stores it in the program folder, reads it back and compares its server version with the local
 * number captured before the worker started. When an update is taken, startUpdateProgram downloads
 * the named program, matches its SHA-256 against the answer's digest, writes it into the program
 * folder and opens it. Every way out of runCheck deletes the stored answer file.
 */
#include "update/win32/update_page.h"

#include <windows.h>
#include <shellapi.h>

#include "scan/win32/startup_database.h"
#include "shell/window_texts.h"
#include "common/file_io.h"
#include "common/text.h"
#include "common/web_address.h"
#include "platform/win32/system_folders.h"
#include "platform/win32/win32_file_system.h"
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
// Both limits are 64 MiB, 67,108,864 bytes; larger bodies are not taken.
constexpr size_t kDataFileLimit = 64 * 1024 * 1024;
constexpr size_t kProgramLimit = 64 * 1024 * 1024;
// Pause after the update program is opened, before the database is read again for the new version.
constexpr DWORD kAfterStartWaitMs = 500;
constexpr DWORD kFinishingCheckWaitMs = 300;

// Accepts exactly 64 uppercase hex characters, the length of a SHA-256 digest in hex. Lowercase
// digits are refused, matching the hexUpper comparison in startUpdateProgram.
bool isHexDigest(const std::string& text) {
  return text.size() == 64 && text.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

// Reads the database from disk on every call, so each caller sees what the last update wrote.
scan::DefinitionDatabase loadDatabase(const std::string& path) {
  win32::Win32FileSystem files;
  return scan::DefinitionDatabase::load(files, path);
}

}  // namespace

void ensureDefinitionFiles(const shell::WindowContext& context) {
  const std::string database = context.programFolder + scan::kDatabaseFileName;
  const std::string killbit = context.programFolder + kKillbitFile;
  // With both files present, no request is made.
  if (win32::pathExists(database) && win32::pathExists(killbit)) return;
  const SignedFile newDatabase = fetchSigned(context.serverUrl + kDatabasePath, kDataFileLimit);
  // Each file is judged on its own: a failed or unusable fetch leaves the existing file as it was,
  // and the second fetch still runs.
  if (newDatabase.verdict == Fetch::Good && isUsableDatabase(newDatabase.body)) replaceFile(database, newDatabase.body);
  const SignedFile newKillbit = fetchSigned(context.serverUrl + kKillbitPath, kDataFileLimit);
  if (newKillbit.verdict == Fetch::Good && isUsableKillbitList(newKillbit.body)) replaceFile(killbit, newKillbit.body);
}

void UpdatePage::onCommand(int) { checkForUpdate(); }

void UpdatePage::checkForUpdate() {
  // Only 0 lets the check run: 1 shows the busy box, and any other value returns without a word.
  const int busy = context_.flags.busy.load();
  if (busy == 1) {
    ui::messageBox(context_.window, shell::kBusyMessage, ui::applicationCaption(), MB_OK);
    return;
  }
  if (busy != 0) return;
  // A check that is just ending (its last box closed) is waited for
  // briefly; one still waiting on the server keeps this click from doubling it.
  if (worker_.running() && !worker_.wait(kFinishingCheckWaitMs)) return;
  // The version is read here on the window's thread and only the number text goes to the worker,
  // so the worker never touches this database object.
  const scan::DefinitionDatabase database = loadDatabase(context_.databasePath());
  const std::string version = database.version();
  context_.database().setVersionTexts(version, context_.database().texts().lastUpdate);
  context_.setText(1004, versionLabel(version));
  const std::string number = versionNumberText(version);
  // The worker calls into this page, so the page must stay alive while the worker runs.
  worker_.start([this, number] { runCheck(Mode::Interactive, 0, number); });
}

void UpdatePage::checkForUpdateAtStartup(int autoUpdate) {
  if (worker_.running() && !worker_.wait(kFinishingCheckWaitMs)) return;
  const std::string version = loadDatabase(context_.databasePath()).version();
  const std::string number = versionNumberText(version);
  worker_.start([this, autoUpdate, number] {
    // The connection test: the server's root answers at all.
    if (!httpGet(context_.serverUrl + "/", 1024).connected) return;
    runCheck(Mode::Startup, autoUpdate, number);
  });
}

void UpdatePage::tell(const char* message, UINT icon) {
  context_.queue->flush();
  ui::messageBox(context_.window, message, shell::kProductCaption, MB_OK | icon);
}

// In start-up mode a refusal is silent; only the answer file is removed.
void UpdatePage::refuse(Mode mode) {
  deleteAnswerFile();
  if (mode == Mode::Interactive) tell(kRefusedMessage, MB_ICONWARNING);
}

void UpdatePage::deleteAnswerFile() { DeleteFileW(text::widen(folderFile(kAnswerFile)).c_str()); }

void UpdatePage::runCheck(Mode mode, int autoUpdate, const std::string& localNumberText) {
  const SignedFile answerFile = fetchSigned(context_.serverUrl + kAnswerPath, kAnswerLimit);
  // Only these two verdicts refuse. Other failures fall through, and then no new answer is
  // written.
  if (answerFile.verdict == Fetch::Unsigned || answerFile.verdict == Fetch::BadSignature) {
    refuse(mode);
    return;
  }
  // Only a verified answer is stored; anything else reads as server version 0.
  if (answerFile.verdict == Fetch::Good) fileio::writeWholeFile(folderFile(kAnswerFile), answerFile.body);
  std::string stored;
  // The read result is ignored: when no file exists, stored stays empty.
  fileio::readWholeFile(folderFile(kAnswerFile), &stored);
  const UpdateAnswer answer = parseUpdateAnswer(stored);
  if (!isUpdateAvailable(versionNumber(localNumberText), answer.serverVersion)) {
    deleteAnswerFile();
    if (mode == Mode::Interactive) tell(kUpToDateMessage, MB_ICONINFORMATION);
    return;
  }
  // The question is skipped only for a start-up check with autoUpdate other than 0.
  if (mode == Mode::Interactive || autoUpdate == 0) {
    context_.queue->flush();
    if (ui::messageBox(context_.window, kAskMessage, shell::kProductCaption, MB_YESNO | MB_ICONQUESTION) != IDYES) {
      deleteAnswerFile();
      return;
    }
  }
  if (!startUpdateProgram(answer)) {
    refuse(mode);
    return;
  }
  // A start-up update ends here, without re-reading the database or showing a message.
  if (mode == Mode::Startup) {
    deleteAnswerFile();
    return;
  }
  Sleep(kAfterStartWaitMs);
  const scan::DefinitionDatabase database = loadDatabase(context_.databasePath());
  const std::string version = database.version();
  const std::string lastUpdate = lastUpdateText(database.info());
  shell::WindowContext* context = &context_;
  // The texts are posted to the window's queue rather than set from the worker. Control 1004
  // receives the full version string here, while checkForUpdate sets versionLabel(version) there.
  // The stored version text is kept and only lastUpdate is replaced.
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
  // The body's digest is made uppercase and compared with the uppercase digest that isHexDigest
  // accepted.
  if (!isCompleteDownload(program) || hexUpper(sha256(program.body)) != answer.sha256) return false;
  const std::string path = folderFile(answer.name);
  if (!replaceFile(path, program.body)) return false;
  const HINSTANCE started = ShellExecuteW(nullptr, L"open", text::widen(path).c_str(), nullptr, L".", SW_SHOWNORMAL);
  // ShellExecuteW reports success with a value greater than 32; smaller values are error codes.
  return reinterpret_cast<INT_PTR>(started) > 32;
}

}  // namespace update
