// The sample update program the local server offers: it brings the
// definition database in its own folder to a newer version by rewriting
// the DBINFO "Version" and "Info" lines and keeping every definition.
#include <windows.h>

#include <string>

namespace {

constexpr char kNewVersion[] = "Version=Torvane update (2027.01.01)";
constexpr char kNewInfo[] = "Info=update : 2027-01-01";

// Keeps everything up to and including the last backslash; with no backslash, npos + 1 wraps to 0
// and the result is empty.
std::wstring ownFolder() {
  wchar_t path[MAX_PATH] = L"";
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

// Appends in 64 KiB chunks until ReadFile reports zero bytes; returns false only when the file
// cannot be opened.
bool readFile(const std::wstring& path, std::string* out) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) out->append(buffer, got);
  CloseHandle(file);
  return true;
}

// Writes a sibling ".new" file and then renames it over the target, so a failed write leaves the
// database untouched.
bool writeFile(const std::wstring& path, const std::string& bytes) {
  const std::wstring temporary = path + L".new";
  HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                  written == bytes.size();
  CloseHandle(file);
  return ok && MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

// Matches "key=" case-insensitively; "Version =" or "VersionX=" do not match.
bool startsWithKey(const std::string& line, const char* key) {
  const size_t length = strlen(key);
  return line.size() > length && _strnicmp(line.c_str(), key, length) == 0 && line[length] == '=';
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  const std::wstring database = ownFolder() + L"torvane.ini";
  std::string text;
  if (!readFile(database, &text)) return 1;
  std::string updated;
  bool inInfo = false;
  size_t start = 0;
  // Each line keeps its own ending; a last line without '\n' runs to the end of the text.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end + 1;
    std::string line = text.substr(start, end - start);
    // Every section header resets inInfo, so only keys between [DBINFO] and the next header are
    // rewritten.
    if (!line.empty() && line[0] == '[') inInfo = _strnicmp(line.c_str(), "[DBINFO]", 8) == 0;
    // Replacements always end in CRLF; other lines are copied unchanged.
    if (inInfo && startsWithKey(line, "Version")) line = std::string(kNewVersion) + "\r\n";
    else if (inInfo && startsWithKey(line, "Info")) line = std::string(kNewInfo) + "\r\n";
    updated += line;
    start = end;
  }
  // Exit code 1 means reading or writing failed.
  return writeFile(database, updated) ? 0 : 1;
}
