// The agent's detection table: the database's file items, row 0 first,
// indexed by path as Windows compares paths (letter case does not matter).
// A path listed several times keeps all its rows, in table order.
//
// The agent holds this table for as long as it runs, so it is kept compact:
// every text in one block, a row as offsets into it, and the index as a
// sorted array of key hashes. The storage is shared and never changes once
// built: the table's paths can be handed to another thread without a copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "agent/folder_lister.h"

namespace agent {

struct DetectionRow {  // the agent's list control 1011
  std::string path;  // "DB"
  std::string size;  // "SIZE"
  std::string name;  // "INFO"
  bool operator==(const DetectionRow&) const = default;
};

// A row as the table keeps it: views valid as long as the table (or a copy
// of it) lives.
struct DetectionRowView {
  std::string_view path;
  std::string_view size;
  std::string_view name;
  bool operator==(const DetectionRowView&) const = default;
};

class DetectionTable {
 public:
  DetectionTable();
  // The rows in table order.
  explicit DetectionTable(const std::vector<DetectionRow>& rows);

  size_t size() const;
  DetectionRowView row(size_t i) const;
  bool lists(std::string_view path) const;
  // The numbers of the rows listing `path` in any letter case, in table order.
  std::vector<size_t> rowsFor(std::string_view path) const;
  // Every listed path once, as its first row spells it, in no particular
  // order; shares the table's texts.
  std::shared_ptr<const PathList> paths() const;

 private:
  friend class DetectionTableBuilder;
  struct Storage;
  explicit DetectionTable(std::shared_ptr<const Storage> storage) : storage_(std::move(storage)) {}
  // First and last index entries whose key hash is that of `key`.
  std::pair<size_t, size_t> hashRun(std::string_view key) const;

  std::shared_ptr<const Storage> storage_;
};

// Builds a table row by row, as the database gives the rows.
class DetectionTableBuilder {
 public:
  DetectionTableBuilder();
  ~DetectionTableBuilder();
  // False (and nothing kept) when the table's texts would pass 4 GiB.
  bool add(std::string_view path, std::string_view size, std::string_view name);
  // The table with the row added last as row 0. The builder is empty after.
  DetectionTable newestFirst();

 private:
  std::unique_ptr<DetectionTable::Storage> storage_;
};

}  // namespace agent
