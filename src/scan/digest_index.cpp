#include "scan/digest_index.h"

#include <optional>

#include "common/text.h"

namespace scan {
namespace {

// The number a size text stands for, when it is written exactly as
// std::to_string(int32_t) would write it; only such texts can equal a
// file's size text.
std::optional<int32_t> canonicalSize(std::string_view s) {
  if (s.empty() || s.size() > 11) return std::nullopt;
  size_t i = s[0] == '-' ? 1 : 0;
  if (i == s.size()) return std::nullopt;
  int64_t value = 0;
  for (size_t k = i; k < s.size(); ++k) {
    if (s[k] < '0' || s[k] > '9') return std::nullopt;
    value = value * 10 + (s[k] - '0');
  }
  if (i == 1) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  // As std::to_string writes it: no leading zero, no "-0".
  if ((s[i] == '0' && s.size() > i + 1) || (i == 1 && value == 0)) return std::nullopt;
  return static_cast<int32_t>(value);
}

// Names match exactly; a case-blind hash serves them as well (names that
// differ only in case merely share a chain of probes).
uint32_t nameHash(std::string_view s) { return static_cast<uint32_t>(text::caseBlindHash(s)); }

uint64_t hashSize(int32_t size) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(size)) + 1) * 0x9E3779B97F4A7C15ull;
}

size_t slotCountFor(size_t rows) {
  size_t slots = 16;
  while (slots < rows * 2) slots *= 2;
  return slots;
}

}  // namespace

int32_t sizeTextValue(uint64_t size) { return static_cast<int32_t>(static_cast<uint32_t>(size)); }

std::string sizeText(uint64_t size) { return std::to_string(sizeTextValue(size)); }

DigestIndex::DigestIndex(const DigestTable& table)
    : table_(table),
      nameSlots_(slotCountFor(table.size())),
      sizeSlots_(slotCountFor(table.size())),
      nextByName_(table.size(), kNone),
      nextBySize_(table.size(), kNone) {
  // The keys first, row after row; then the slots, which are read at random:
  // each is asked for a few rows ahead, so that the fetches from memory
  // overlap instead of coming one after another.
  const uint32_t rows = static_cast<uint32_t>(table.size());
  std::vector<uint32_t> nameHashes(rows);
  std::vector<std::optional<int32_t>> sizes(rows);
  for (uint32_t row = 0; row < rows; ++row) {
    const DigestRowView r = table[row];
    nameHashes[row] = nameHash(r.fileName);
    sizes[row] = canonicalSize(r.size);
  }
  // From the last row to the first, each row goes in front of its key's
  // chain, so every chain ends up in table order.
  const size_t nameMask = nameSlots_.size() - 1, sizeMask = sizeSlots_.size() - 1;
  constexpr uint32_t kAhead = 16;
  for (uint32_t row = rows; row-- > 0;) {
    if (row >= kAhead) {
      __builtin_prefetch(&nameSlots_[nameHashes[row - kAhead] & nameMask]);
      if (const auto& size = sizes[row - kAhead]) __builtin_prefetch(&sizeSlots_[hashSize(*size) & sizeMask]);
    }
    const uint32_t h = nameHashes[row];
    size_t i = h & nameMask;
    while (nameSlots_[i].first != kNone &&
           !(nameSlots_[i].hash == h && table[nameSlots_[i].first].fileName == table[row].fileName))
      i = (i + 1) & nameMask;
    nextByName_[row] = nameSlots_[i].first;
    nameSlots_[i] = Slot{h, row};

    const std::optional<int32_t> size = sizes[row];
    if (!size) continue;
    const uint32_t key = static_cast<uint32_t>(*size);
    size_t k = hashSize(*size) & sizeMask;
    while (sizeSlots_[k].first != kNone && sizeSlots_[k].hash != key) k = (k + 1) & sizeMask;
    nextBySize_[row] = sizeSlots_[k].first;
    sizeSlots_[k] = Slot{key, row};
  }
}

uint32_t DigestIndex::firstByName(std::string_view name, uint32_t hash) const {
  const size_t mask = nameSlots_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = nameSlots_[i];
    if (slot.first == kNone) return kNone;
    if (slot.hash == hash && table_[slot.first].fileName == name) return slot.first;
  }
}

uint32_t DigestIndex::firstBySize(int32_t size) const {
  const uint32_t key = static_cast<uint32_t>(size);
  const size_t mask = sizeSlots_.size() - 1;
  for (size_t i = hashSize(size) & mask;; i = (i + 1) & mask) {
    const Slot& slot = sizeSlots_[i];
    if (slot.first == kNone) return kNone;
    if (slot.hash == key) return slot.first;
  }
}

void DigestIndex::matches(std::string_view name, int32_t size, std::vector<uint32_t>* out) const {
  out->clear();
  uint32_t a = firstByName(name, nameHash(name));
  uint32_t b = firstBySize(size);
  // Both chains run in table order; a row on both counts once.
  while (a != kNone || b != kNone) {
    if (b == kNone || (a != kNone && a < b)) {
      out->push_back(a);
      a = nextByName_[a];
    } else if (a == kNone || b < a) {
      out->push_back(b);
      b = nextBySize_[b];
    } else {
      out->push_back(a);
      a = nextByName_[a];
      b = nextBySize_[b];
    }
  }
}

}  // namespace scan
