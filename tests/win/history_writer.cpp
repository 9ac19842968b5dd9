// A second process on a history database, for the tests of writers in two
// processes and of a database another process keeps locked.
//   tv_history_writer append DB TAG COUNT
//       appends COUNT events named TAG-0 ... TAG-(COUNT-1), one transaction
//       each; exit 0 when every one was kept, 1 otherwise.
//   tv_history_writer hold DB READY RELEASE
//       takes the database's write lock (an exclusive transaction), creates
//       the file READY, and commits once the file RELEASE exists (60 s at most:
//       exit 1 then).
#include <windows.h>
#include <shellapi.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/text.h"
#include "history/history_log.h"

namespace {

std::vector<std::string> arguments() {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> out;
  for (int i = 1; i < count; ++i) out.push_back(text::narrow(wide[i]));
  LocalFree(wide);
  return out;
}

bool exists(const std::string& path) {
  return GetFileAttributesW(text::widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

int append(const std::string& db, const std::string& tag, int count) {
  history::HistoryLog log(db);
  int lost = 0;
  for (int i = 0; i < count; ++i) {
    std::string why;
    const history::HistoryEvent event{0, "tv_history_writer.exe", "test", tag + "-" + std::to_string(i),
                                      "", ""};
    if (!log.append(event, &why)) {
      ++lost;
      std::fprintf(stderr, "lost %s-%d: %s\n", tag.c_str(), i, why.c_str());
    }
  }
  return lost == 0 ? 0 : 1;
}

int hold(const std::string& db, const std::string& ready, const std::string& release) {
  sqlite3* connection = nullptr;
  if (sqlite3_open(db.c_str(), &connection) != SQLITE_OK ||
      sqlite3_exec(connection, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "cannot lock %s: %s\n", db.c_str(), sqlite3_errmsg(connection));
    return 1;
  }
  HANDLE mark = CreateFileW(text::widen(ready).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (mark == INVALID_HANDLE_VALUE) return 1;
  CloseHandle(mark);
  for (int waited = 0; !exists(release); waited += 20) {
    if (waited > 60000) return 1;
    Sleep(20);
  }
  sqlite3_exec(connection, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(connection);
  return 0;
}

}  // namespace

int main() {
  const std::vector<std::string> args = arguments();
  if (args.size() == 4 && args[0] == "append") return append(args[1], args[2], std::stoi(args[3]));
  if (args.size() == 4 && args[0] == "hold") return hold(args[1], args[2], args[3]);
  std::fprintf(stderr, "usage: tv_history_writer append DB TAG COUNT | hold DB READY RELEASE\n");
  return 2;
}
