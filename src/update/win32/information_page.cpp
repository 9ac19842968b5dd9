/*
 * Fills the information page's labels from the machine (user name, physical memory, Windows
 * version, system folder) and from the settings store, and reads the definition database on a
 * worker whose results are posted back to the window's thread. fill() leaves the database's three
 * labels empty. startReadingDatabase() later fills them through showDatabaseTexts(), which also
 * hands the texts to the database object. currentVersionFacts() combines two GetVersionExW queries
 * with the registry's ProductType value, and onEnter() sets the last-scan label again each time
 * the page is entered.
 */
#include "update/win32/information_page.h"

#include <windows.h>

#include "common/text.h"
#include "platform/win32/system_folders.h"
#include "scan/win32/startup_database.h"
#include "settings/key_layout.h"
#include "update/information_texts.h"
#include "update/win32/development_mark.h"
#include "update/win32/update_page.h"

namespace update {
namespace {

// Drops at most one trailing backslash, so "C:\Windows\System32\" becomes "C:\Windows\System32";
// an empty folder stays empty.
std::string withoutTrailingBackslash(std::string folder) {
  if (!folder.empty() && folder.back() == '\\') folder.pop_back();
  return folder;
}

// Gives "default", not an empty text, when the key cannot be opened or the value is missing or is
// not a string.
std::string readProductType() {
  HKEY key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\ProductOptions", 0,
                    KEY_READ, &key) != ERROR_SUCCESS)
    return "default";
  wchar_t data[260] = L"";
  // One wchar_t is held back so the terminator written below always fits: with 260 slots, size
  // starts at 518 bytes, and a full read ends the text at index 259.
  DWORD size = sizeof data - sizeof(wchar_t);
  DWORD type = 0;
  const LONG got = RegQueryValueExW(key, L"ProductType", nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(key);
  if (got != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return "default";
  // Registry strings need not be stored with their terminator, so one is written right after the
  // bytes actually read.
  data[size / sizeof(wchar_t)] = L'\0';
  return text::narrow(data);
}

}  // namespace

VersionFacts currentVersionFacts() {
  VersionFacts facts;
  OSVERSIONINFOEXW extended{};
  extended.dwOSVersionInfoSize = sizeof extended;
  // The application manifest declares the Windows versions up to 11, so the
  // query reports the real version.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  facts.extendedQueryOk = GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&extended)) != FALSE;
  OSVERSIONINFOW basic{};
  basic.dwOSVersionInfoSize = sizeof basic;
  facts.basicQueryOk = GetVersionExW(&basic) != FALSE;
#pragma GCC diagnostic pop
  // The extended structure begins with the basic fields, so it is read through the basic type when
  // its query succeeded. wProductType exists only there, so productType keeps its default when
  // only the basic query worked.
  const OSVERSIONINFOW& v = facts.extendedQueryOk ? *reinterpret_cast<OSVERSIONINFOW*>(&extended) : basic;
  facts.platformId = v.dwPlatformId;
  facts.major = v.dwMajorVersion;
  facts.minor = v.dwMinorVersion;
  facts.build = v.dwBuildNumber;
  if (facts.extendedQueryOk) facts.productType = extended.wProductType;
  facts.registryProductType = readProductType();
  return facts;
}

void InformationPage::fill() {
  shell::WindowContext& c = context_;
  showDevelopmentBuildMark();

  // The context's user name and label 1000 are left untouched when no name is found.
  const std::string user = win32::userName();
  if (!user.empty()) {
    c.userName = user;
    c.setText(1000, userNameLabel(user));
  }

  MEMORYSTATUSEX memory{};
  memory.dwLength = sizeof memory;
  GlobalMemoryStatusEx(&memory);
  c.setText(1001, memoryLabel(memoryText(memory.ullTotalPhys)));

  c.setText(1002, windowsVersionText(currentVersionFacts()));

  c.windowsFolder = win32::windowsFolder();
  c.systemFolder = win32::systemFolder();
  c.setText(1003, systemFolderLabel(withoutTrailingBackslash(c.systemFolder)));

  // The database's labels start empty here; showDatabaseTexts() fills them once the worker has
  // read the database.
  c.setText(1019, definitionCountLabel(""));
  c.setText(1004, versionLabel(""));
  c.setText(1005, lastUpdateLabel(""));

  // onEnter() sets label 1006 from the stored last-scan date, the same text it sets whenever the
  // page is entered again.
  onEnter();
  c.setText(1007, kDeveloperLabel);
  c.setText(1008, kContactLabel);
  c.setText(1009, homePageLabel(c.serverUrl));

  const ScanTypeStart start = startScanType(*c.store);
  c.scanType.quick = start.quick;
  c.scanType.full = start.full;
  if (start.label) c.setText(1017, *start.label);
}

// Missing data files are fetched and the database (a large one takes a good
// part of a second) is read on a worker; its values reach the labels when it
// is read, and the table loaders start from it.
void InformationPage::startReadingDatabase() {
  // Both callbacks capture the context by reference and run away from the window's thread, so the
  // context must outlive the read. Their label and handler work is posted to the window's queue.
  shell::WindowContext& c = context_;
  const bool started = c.database().startReading(
      c.databasePath(),
      [&c] {
        if (ensureDefinitionFiles(c.serverUrl, c.programFolder, c.history).killbitList)
          c.queue->post([&c] {
            if (c.killbitListArrived) c.killbitListArrived();
          });
      },
      [&c](const scan::DefinitionDatabase& database) {
        scan::StartupDatabase::Texts texts{database.countText(), database.version(),
                                           lastUpdateText(database.info())};
        c.queue->post([&c, texts] { showDatabaseTexts(c, texts); });
      });
  // When no worker could start, the whole program closes.
  if (!started) c.closeProgram();
}

void InformationPage::showDatabaseTexts(shell::WindowContext& c, const scan::StartupDatabase::Texts& texts) {
  c.setText(1019, definitionCountLabel(texts.count));
  c.setText(1004, versionLabel(texts.version));
  c.setText(1005, lastUpdateLabel(texts.lastUpdate));
  c.database().setTexts(texts);
}

// Below the page's last card, left of the product name.
void InformationPage::showDevelopmentBuildMark() {
  developmentMark_ = addDevelopmentBuildMark(context_.window, {40, 469, 130, 485});
}

void InformationPage::setShown(bool shown) {
  if (developmentMark_) ShowWindow(developmentMark_, shown ? SW_SHOW : SW_HIDE);
}

void InformationPage::onEnter() {
  context_.setText(1006, lastScanLabel(context_.store->readString(keys::kRoot, keys::kMain,
                                                                  keys::value::kLastScanDate,
                                                                  keys::kDefault)));
}

}  // namespace update
