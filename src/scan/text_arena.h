// Texts kept side by side in large blocks for as long as the arena lives:
// a table of 100,000 rows keeps its texts in a few hundred blocks instead of
// one heap block (and its header and its free) per text. A view handed out
// never moves, also when the arena itself is moved.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace scan {

class TextArena {
 public:
  TextArena() = default;
  TextArena(TextArena&&) = default;
  TextArena& operator=(TextArena&&) = default;

  // A copy of `text` that lives as long as the arena.
  std::string_view add(std::string_view text);
  // The bytes the arena holds, its blocks' spare room included.
  size_t bytes() const { return bytes_; }

 private:
  static constexpr size_t kBlockBytes = 64 * 1024;
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* free_ = nullptr;
  size_t left_ = 0;
  size_t bytes_ = 0;
};

// Remembers the arena copy of texts that come again and again (a table's
// types), keyed by the text they were made from: one copy each, and no
// decoding the second time. Bounded: past its size it starts afresh.
class SharedTexts {
 public:
  // The copy made from `source`, or nullptr when there is none yet.
  const std::string_view* find(std::string_view source) const;
  // Keeps `copy` as the copy made from `source`; `source` must live as long
  // as this object (a view into the database text being read).
  void remember(std::string_view source, std::string_view copy);

 private:
  static constexpr size_t kMaxRemembered = 4096;
  std::unordered_map<std::string_view, std::string_view> copies_;
};

}  // namespace scan
