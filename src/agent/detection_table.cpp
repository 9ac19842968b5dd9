/*
 * Keeps the table in one immutable shared storage: all texts in one string, each row as offset and
 * length pairs into it, and an index of (key hash, row) pairs sorted for binary search.
 * DetectionTableBuilder appends rows, storing a size or name only once when it repeats the
 * previous row's. newestFirst reverses the rows, builds the index and hands the storage to a
 * table. Lookups first find the run of one hash, then compare real keys; copies of a table share
 * its storage.
 */
#include "agent/detection_table.h"

#include <algorithm>
#include <functional>
#include <limits>

#include "agent/path_key.h"

namespace agent {

struct DetectionTable::Storage {
  struct Text {
    uint32_t at = 0;
    uint32_t length = 0;
  };
  struct Row {
    Text path, size, name;
  };
  struct IndexEntry {
    uint64_t keyHash;
    uint32_t row;
    // Ties on hash are broken by row, so the entries of one hash run in table order, and the probe
    // {hash, 0} sorts before every entry of that hash.
    bool operator<(const IndexEntry& o) const { return keyHash != o.keyHash ? keyHash < o.keyHash : row < o.row; }
  };

  std::string_view textOf(Text t) const { return std::string_view(text).substr(t.at, t.length); }
  DetectionRowView view(size_t i) const {
    const Row& r = rows[i];
    return {textOf(r.path), textOf(r.size), textOf(r.name)};
  }

  std::string text;             // every text of every row, one after another
  std::vector<Row> rows;        // in table order
  std::vector<IndexEntry> index;  // by key hash, then row
};

namespace {

uint64_t keyHash(std::string_view key) { return std::hash<std::string_view>{}(key); }

// The listed paths a probe looks for: rows of the shared table.
class TablePaths final : public PathList {
 public:
  TablePaths(std::shared_ptr<const DetectionTable> table, std::vector<uint32_t> rows)
      : table_(std::move(table)), rows_(std::move(rows)) {}
  size_t size() const override { return rows_.size(); }
  std::string_view at(size_t i) const override { return table_->row(rows_[i]).path; }

 private:
  std::shared_ptr<const DetectionTable> table_;
  std::vector<uint32_t> rows_;
};

}  // namespace

DetectionTable::DetectionTable() : storage_(std::make_shared<const Storage>()) {}

DetectionTable::DetectionTable(const std::vector<DetectionRow>& rows) {
  DetectionTableBuilder builder;
  // Rows are added last to first because newestFirst reverses them: for {A, B}, B is added, then
  // A, and the table comes out A, B.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) builder.add(it->path, it->size, it->name);
  *this = builder.newestFirst();
}

size_t DetectionTable::size() const { return storage_->rows.size(); }

DetectionRowView DetectionTable::row(size_t i) const { return storage_->view(i); }

std::pair<size_t, size_t> DetectionTable::hashRun(std::string_view key) const {
  const auto& index = storage_->index;
  const uint64_t hash = keyHash(key);
  // Row 0 is the smallest row number, so this lands on the first entry with this hash, or where
  // one would be.
  const auto first = std::lower_bound(index.begin(), index.end(), Storage::IndexEntry{hash, 0});
  auto last = first;
  while (last != index.end() && last->keyHash == hash) ++last;
  return {static_cast<size_t>(first - index.begin()), static_cast<size_t>(last - index.begin())};
}

bool DetectionTable::lists(std::string_view path) const {
  const std::string key = pathKey(path);
  const auto [first, last] = hashRun(key);
  // Equal hashes do not prove equal keys, so each candidate's path is keyed again and compared.
  for (size_t e = first; e < last; ++e)
    if (pathKey(row(storage_->index[e].row).path) == key) return true;
  return false;
}

std::vector<size_t> DetectionTable::rowsFor(std::string_view path) const {
  std::vector<size_t> out;
  const std::string key = pathKey(path);
  const auto [first, last] = hashRun(key);
  for (size_t e = first; e < last; ++e)
    if (pathKey(row(storage_->index[e].row).path) == key) out.push_back(storage_->index[e].row);
  return out;
}

std::shared_ptr<const PathList> DetectionTable::paths() const {
  const auto& index = storage_->index;
  std::vector<uint32_t> firsts;
  // Within a run of one hash the rows come in table order: a row's path is
  // new when no earlier row of the run has its key (runs of more than one
  // key are all but unknown).
  for (size_t run = 0; run < index.size();) {
    size_t end = run;
    while (end < index.size() && index[end].keyHash == index[run].keyHash) ++end;
    std::vector<std::string> keys;
    for (size_t e = run; e < end; ++e) {
      // In a run of one entry the key is not computed: no other entry is compared with the
      // placeholder, so that entry is always taken.
      std::string key = end - run > 1 ? pathKey(row(index[e].row).path) : std::string();
      if (std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
      keys.push_back(std::move(key));
      firsts.push_back(index[e].row);
    }
    run = end;
  }
  // The list holds its own copy of the table, which shares the storage, so its path views stay
  // valid after this table is gone.
  return std::make_shared<TablePaths>(std::make_shared<const DetectionTable>(*this), std::move(firsts));
}

// --- DetectionTableBuilder ---

DetectionTableBuilder::DetectionTableBuilder() : storage_(std::make_unique<DetectionTable::Storage>()) {}

DetectionTableBuilder::~DetectionTableBuilder() = default;

bool DetectionTableBuilder::add(std::string_view path, std::string_view size, std::string_view name) {
  using Text = DetectionTable::Storage::Text;
  std::string& text = storage_->text;
  // The check comes before anything is appended, so a row that does not fit leaves nothing behind,
  // and every offset and length fits in uint32_t.
  if (text.size() + path.size() + size.size() + name.size() > std::numeric_limits<uint32_t>::max()) return false;
  // Rows of one definition follow each other with its name, and most sizes
  // are "default": a text equal to the previous row's is kept once.
  const DetectionTable::Storage::Row* previous = storage_->rows.empty() ? nullptr : &storage_->rows.back();
  auto keep = [&](std::string_view s, const Text* before) {
    if (before && storage_->textOf(*before) == s) return *before;
    const Text t{static_cast<uint32_t>(text.size()), static_cast<uint32_t>(s.size())};
    text.append(s);
    return t;
  };
  // Paths are always appended; only size and name are compared with the previous row. Rows (a,
  // default, X) then (b, default, X) store default and X once.
  const Text p = keep(path, nullptr);
  const Text s = keep(size, previous ? &previous->size : nullptr);
  const Text n = keep(name, previous ? &previous->name : nullptr);
  storage_->rows.push_back({p, s, n});
  return true;
}

DetectionTable DetectionTableBuilder::newestFirst() {
  auto storage = std::move(storage_);
  // A fresh storage leaves the builder empty and usable for another table.
  storage_ = std::make_unique<DetectionTable::Storage>();
  std::reverse(storage->rows.begin(), storage->rows.end());
  storage->text.shrink_to_fit();
  storage->rows.shrink_to_fit();
  storage->index.reserve(storage->rows.size());
  for (size_t i = 0; i < storage->rows.size(); ++i)
    storage->index.push_back({keyHash(pathKey(storage->view(i).path)), static_cast<uint32_t>(i)});
  std::sort(storage->index.begin(), storage->index.end());
  return DetectionTable(std::shared_ptr<const DetectionTable::Storage>(std::move(storage)));
}

}  // namespace agent
