/*
 * Copies texts into shared blocks and hands out views into them. SharedTexts maps a source text to
 * its earlier copy, so a repeated text is stored once.
 */
#include "scan/text_arena.h"

#include <cstring>

namespace scan {

std::string_view TextArena::add(std::string_view text) {
  if (text.empty()) return {};
  // The current block's unused room is abandoned and still counted in bytes_. A 70,000-byte text
  // gets a block of exactly that size, which leaves no room for the next add.
  if (text.size() > left_) {
    // A text larger than a block gets a block of its own size.
    const size_t size = text.size() > kBlockBytes ? text.size() : kBlockBytes;
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
    free_ = blocks_.back().get();
    left_ = size;
    bytes_ += size;
  }
  char* copy = free_;
  std::memcpy(copy, text.data(), text.size());
  free_ += text.size();
  left_ -= text.size();
  return {copy, text.size()};
}

const std::string_view* SharedTexts::find(std::string_view source) const {
  const auto known = copies_.find(source);
  return known == copies_.end() ? nullptr : &known->second;
}

void SharedTexts::remember(std::string_view source, std::string_view copy) {
  // Clearing drops only the lookups: earlier copies stay valid in the arena, and later texts are
  // copied again.
  if (copies_.size() >= kMaxRemembered) copies_.clear();
  copies_.emplace(source, copy);
}

}  // namespace scan
