#include "history/history_log.h"

#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "common/file_io.h"
#ifdef _WIN32
#include "common/text.h"
#endif

namespace history {
namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS events("
    " id INTEGER PRIMARY KEY,"
    " time INTEGER NOT NULL,"
    " program TEXT NOT NULL,"
    " event TEXT NOT NULL,"
    " name TEXT NOT NULL,"
    " location TEXT NOT NULL,"
    " outcome TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS events_by_time ON events(time, id);";

std::filesystem::path fsPath(const std::string& utf8) {
#ifdef _WIN32
  return std::filesystem::path(text::widen(utf8));
#else
  return std::filesystem::path(utf8);
#endif
}

bool isDamage(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::string describe(sqlite3* db, int code) {
  std::string text = sqlite3_errstr(code);
  if (db != nullptr) {
    const char* detail = sqlite3_errmsg(db);
    if (detail != nullptr && text != detail) text += std::string(" (") + detail + ")";
  }
  return text;
}

// A statement, finalized by the destructor.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    status_ = sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr);
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  int status() const { return status_; }
  sqlite3_stmt* get() { return statement_; }
  void bindText(int index, const std::string& value) {
    sqlite3_bind_text(statement_, index, value.data(), static_cast<int>(value.size()),
                      SQLITE_TRANSIENT);
  }
  std::string columnText(int index) {
    const unsigned char* value = sqlite3_column_text(statement_, index);
    return value == nullptr ? std::string()
                            : std::string(reinterpret_cast<const char*>(value),
                                          static_cast<size_t>(sqlite3_column_bytes(statement_, index)));
  }

 private:
  sqlite3_stmt* statement_ = nullptr;
  int status_ = SQLITE_OK;
};

// Runs a statement whose rows are ignored (PRAGMAs answer with one).
int execute(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// The first column of the statement's first row, or the error code.
int firstText(sqlite3* db, const char* sql, std::string* out) {
  Statement statement(db, sql);
  if (statement.status() != SQLITE_OK) return statement.status();
  const int step = sqlite3_step(statement.get());
  if (step == SQLITE_ROW) {
    *out = statement.columnText(0);
    return SQLITE_OK;
  }
  return step == SQLITE_DONE ? SQLITE_OK : step;
}

// Puts the file into write-ahead logging. A file not yet in that mode is read
// and then its header written; SQLite answers SQLITE_BUSY at once, without the
// busy handler, when another connection took the write lock in between (two
// programs creating the history together), since waiting there could
// deadlock. The switch is tried again until the busy timeout has passed.
int useWriteAheadLog(sqlite3* db, int busyTimeoutMs) {
  constexpr int kRetryMs = 10;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(busyTimeoutMs);
  for (;;) {
    std::string mode;
    const int status = firstText(db, "PRAGMA journal_mode=WAL", &mode);
    if ((status & 0xff) != SQLITE_BUSY || std::chrono::steady_clock::now() >= deadline) return status;
    sqlite3_sleep(kRetryMs);
  }
}

// Prepares an open connection for use: write-ahead log, the table, and a look
// at the newest row (the pages a first page of the dialog reads). The full
// structural check reads the whole file, so it runs only when `fullCheck`.
// SQLITE_OK or the first error.
int prepareDatabase(sqlite3* db, int busyTimeoutMs, bool fullCheck) {
  sqlite3_busy_timeout(db, busyTimeoutMs);
  int status = useWriteAheadLog(db, busyTimeoutMs);
  if (status != SQLITE_OK) return status;
  status = execute(db, "PRAGMA synchronous=NORMAL");
  if (status != SQLITE_OK) return status;
  status = execute(db, kSchema);
  if (status != SQLITE_OK) return status;
  std::string check;
  status = firstText(db, "SELECT id FROM events ORDER BY time DESC, id DESC LIMIT 1", &check);
  if (status != SQLITE_OK || !fullCheck) return status;
  status = firstText(db, "PRAGMA quick_check(1)", &check);
  if (status != SQLITE_OK) return status;
  return check == "ok" ? SQLITE_OK : SQLITE_CORRUPT;
}

// The mark a program leaves when the database reported damage while in use:
// the next open checks the whole file.
std::string checkMarkPath(const std::string& path) { return path + ".check"; }

// Renames the database and its write-ahead log aside; the shared-memory index
// belongs to the old file and is removed.
bool moveAside(const std::string& path, std::string* movedTo) {
  *movedTo = path + ".damaged-" + std::to_string(static_cast<long long>(std::time(nullptr)));
  std::error_code error;
  std::filesystem::rename(fsPath(path), fsPath(*movedTo), error);
  if (error) return false;
  std::filesystem::rename(fsPath(path + "-wal"), fsPath(*movedTo + "-wal"), error);
  std::filesystem::remove(fsPath(path + "-shm"), error);
  return true;
}

}  // namespace

HistoryLog::HistoryLog(std::string path, int busyTimeoutMs)
    : path_(std::move(path)), busyTimeoutMs_(busyTimeoutMs) {
  std::lock_guard lock(mutex_);
  openLocked(/*repairDamage=*/true);
}

HistoryLog::~HistoryLog() {
  std::lock_guard lock(mutex_);
  closeLocked();
}

bool HistoryLog::isOpen() const {
  std::lock_guard lock(mutex_);
  return db_ != nullptr;
}

std::string HistoryLog::openNote() const {
  std::lock_guard lock(mutex_);
  return openNote_;
}

void HistoryLog::closeLocked() {
  sqlite3_close_v2(db_);
  db_ = nullptr;
  lockedAt_.reset();
}

int HistoryLog::connectLocked(bool fullCheck) {
  const int status = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  return status == SQLITE_OK ? prepareDatabase(db_, busyTimeoutMs_, fullCheck) : status;
}

bool HistoryLog::openLocked(bool repairDamage) {
  if (path_.empty()) {  // SQLite would open a temporary database that nobody reads
    openNote_ = "no place for the history";
    return false;
  }
  std::error_code error;
  const bool fullCheck = repairDamage && std::filesystem::exists(fsPath(checkMarkPath(path_)), error);
  int status = connectLocked(fullCheck);
  if (status == SQLITE_OK) {
    if (fullCheck) std::filesystem::remove(fsPath(checkMarkPath(path_)), error);
    return true;
  }

  std::string reason = describe(db_, status);
  closeLocked();
  if (!repairDamage || !isDamage(status)) {
    openNote_ = path_ + ": " + reason;
    return false;
  }
  std::string movedTo;
  if (!moveAside(path_, &movedTo)) {
    openNote_ = path_ + ": " + reason + "; cannot be moved aside";
    return false;
  }
  openNote_ = path_ + ": " + reason + "; moved aside to " + movedTo + ", started anew";
  std::filesystem::remove(fsPath(checkMarkPath(path_)), error);
  status = connectLocked(/*fullCheck=*/false);
  if (status == SQLITE_OK) return true;
  openNote_ += "; " + describe(db_, status);
  closeLocked();
  return false;
}

void HistoryLog::chooseBusyWaitLocked() {
  if (!lockedAt_) return;
  if (std::chrono::steady_clock::now() - *lockedAt_ < std::chrono::milliseconds(kLockedPauseMs)) return;
  lockedAt_.reset();
  sqlite3_busy_timeout(db_, busyTimeoutMs_);
}

void HistoryLog::noteResultLocked(int status) {
  if (isDamage(status)) fileio::writeWholeFile(checkMarkPath(path_), "");
  if ((status & 0xff) != SQLITE_BUSY || lockedAt_) return;
  lockedAt_ = std::chrono::steady_clock::now();
  sqlite3_busy_timeout(db_, 0);
}

bool HistoryLog::append(const HistoryEvent& event, std::string* why) {
  std::lock_guard lock(mutex_);
  if (db_ == nullptr && !openLocked(/*repairDamage=*/false)) {
    if (why != nullptr) *why = openNote_;
    return false;
  }
  chooseBusyWaitLocked();
  Statement insert(db_,
                   "INSERT INTO events(time, program, event, name, location, outcome)"
                   " VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
  int status = insert.status();
  if (status == SQLITE_OK) {
    const int64_t time = event.time != 0 ? event.time : static_cast<int64_t>(std::time(nullptr));
    sqlite3_bind_int64(insert.get(), 1, time);
    insert.bindText(2, event.program);
    insert.bindText(3, event.event);
    insert.bindText(4, event.name);
    insert.bindText(5, event.location);
    insert.bindText(6, event.outcome);
    status = sqlite3_step(insert.get());
  }
  if (status == SQLITE_DONE) return true;
  noteResultLocked(status);
  if (why != nullptr) *why = path_ + ": " + describe(db_, status);
  return false;
}

void HistoryLog::record(const HistoryEvent& event) {
  std::string why;
  if (append(event, &why)) return;
  if (lossHandler_) lossHandler_(why);
}

void HistoryLog::setLossHandler(std::function<void(const std::string&)> handler) {
  lossHandler_ = std::move(handler);
}

bool HistoryLog::newest(size_t limit, std::vector<HistoryEvent>* out, size_t offset,
                        std::string* why) {
  out->clear();
  std::lock_guard lock(mutex_);
  if (db_ == nullptr && !openLocked(/*repairDamage=*/false)) {
    if (why != nullptr) *why = openNote_;
    return false;
  }
  Statement query(db_,
                  "SELECT time, program, event, name, location, outcome FROM events"
                  " ORDER BY time DESC, id DESC LIMIT ?1 OFFSET ?2");
  int status = query.status();
  if (status == SQLITE_OK) {
    const auto clamp = [](size_t n) {
      return static_cast<sqlite3_int64>(std::min<size_t>(n, INT64_MAX));
    };
    sqlite3_bind_int64(query.get(), 1, clamp(limit));
    sqlite3_bind_int64(query.get(), 2, clamp(offset));
    while ((status = sqlite3_step(query.get())) == SQLITE_ROW) {
      HistoryEvent event;
      event.time = sqlite3_column_int64(query.get(), 0);
      event.program = query.columnText(1);
      event.event = query.columnText(2);
      event.name = query.columnText(3);
      event.location = query.columnText(4);
      event.outcome = query.columnText(5);
      out->push_back(std::move(event));
    }
  }
  if (status == SQLITE_DONE) return true;
  noteResultLocked(status);
  out->clear();
  if (why != nullptr) *why = path_ + ": " + describe(db_, status);
  return false;
}

}  // namespace history
