// How long the protection history takes to open and show its newest page
// when it holds many events: what the quarantine and history dialog waits for.
// usage: historybench FOLDER [EVENTS]
// Fills FOLDER\history.db with EVENTS (100,000) events of realistic size,
// then times, each several times: HistoryLog's open (with its check) plus the
// first page of 100 newest rows, against a bare SQLite open and the same query
// as the baseline; and appending one event.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "history/history_log.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t kPage = 100;
constexpr int kRounds = 5;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Events as a long-running machine collects them, written in one transaction.
bool fill(const std::string& path, int events) {
  { history::HistoryLog create(path); }  // the log's own schema
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return false;
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO events(time, program, event, name, location, outcome)"
                     " VALUES(?1, ?2, ?3, ?4, ?5, ?6)",
                     -1, &insert, nullptr);
  const char* programs[] = {"torvane.exe", "Wardsel.exe", "tvscan.exe"};
  const char* kinds[] = {"finding", "remedy", "alert", "scan-start", "scan-end"};
  for (int i = 0; i < events; ++i) {
    const std::string name = "Trojan.Generic." + std::to_string(i % 5000);
    const std::string location =
        "C:\\Users\\사용자\\AppData\\Local\\Temp\\다운로드 " + std::to_string(i) + "\\setup_" +
        std::to_string(i * 7919 % 100000) + ".exe";
    sqlite3_bind_int64(insert, 1, 1700000000 + i * 30);
    sqlite3_bind_text(insert, 2, programs[i % 3], -1, SQLITE_STATIC);
    sqlite3_bind_text(insert, 3, kinds[i % 5], -1, SQLITE_STATIC);
    sqlite3_bind_text(insert, 4, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 5, location.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 6, "found: 트로이, 파일", -1, SQLITE_STATIC);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  const bool ok = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

double logOpenAndFirstPage(const std::string& path) {
  const auto start = Clock::now();
  history::HistoryLog log(path);
  std::vector<history::HistoryEvent> page;
  if (!log.newest(kPage, &page) || page.size() != kPage) {
    std::fprintf(stderr, "first page not read\n");
    std::exit(1);
  }
  return msSince(start);
}

double bareOpenAndFirstPage(const std::string& path) {
  const auto start = Clock::now();
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_stmt* query = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT time, program, event, name, location, outcome FROM events"
                     " ORDER BY time DESC, id DESC LIMIT 100",
                     -1, &query, nullptr);
  size_t rows = 0;
  while (sqlite3_step(query) == SQLITE_ROW) ++rows;
  sqlite3_finalize(query);
  sqlite3_close(db);
  if (rows != kPage) std::exit(1);
  return msSince(start);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: historybench FOLDER [EVENTS]\n");
    return 2;
  }
  const std::string path = std::string(argv[1]) + "/history.db";
  const int events = argc > 2 ? std::atoi(argv[2]) : 100000;
  auto start = Clock::now();
  if (!fill(path, events)) return 1;
  std::printf("filled %d events in %.0f ms\n", events, msSince(start));

  std::vector<double> log, bare;
  for (int i = 0; i < kRounds; ++i) {
    log.push_back(logOpenAndFirstPage(path));
    bare.push_back(bareOpenAndFirstPage(path));
  }
  const double logMs = median(log), bareMs = median(bare);
  std::printf("open + newest %zu of %d events: %.1f ms (median of %d; goal < 1000 ms)\n", kPage, events,
              logMs, kRounds);
  std::printf("bare SQLite open + same query: %.1f ms (ratio %.1f)\n", bareMs, logMs / std::max(bareMs, 0.01));

  history::HistoryLog appender(path);
  constexpr int kAppends = 200;
  start = Clock::now();
  for (int i = 0; i < kAppends; ++i) {
    if (!appender.append({0, "tvscan.exe", "finding", "Bench", "C:\\bench.exe", "found"})) return 1;
  }
  std::printf("append: %.2f ms per event\n", msSince(start) / kAppends);
  return logMs < 1000 ? 0 : 1;
}
