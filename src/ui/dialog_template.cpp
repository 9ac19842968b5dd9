/*
 * Reads an extended dialog template through a bounds-checked reader and records each item's
 * fields, its byte offset and its size. keeping builds a new template from the original header and
 * the chosen items' raw bytes, pads each item back to 4 bytes and patches the item count. Any read
 * past the end makes parse give nullopt.
 */
#include "ui/dialog_template.h"

namespace ui {
namespace {

// The count word follows the version (2), signature (2), help id (4), extended style (4) and style
// (4): 2+2+4+4+4 = 16.
constexpr size_t kItemCountOffset = 16;
constexpr uint16_t kOrdinalMark = 0xFFFF;

// The predefined window classes a template names by ordinal.
std::u16string predefinedClass(uint16_t ordinal) {
  // An ordinal not listed gives an empty class name.
  switch (ordinal) {
    case 0x80: return u"Button";
    case 0x81: return u"Edit";
    case 0x82: return u"Static";
    case 0x83: return u"ListBox";
    case 0x84: return u"ScrollBar";
    case 0x85: return u"ComboBox";
    default: return {};
  }
}

// Reads the template's little-endian fields; any read past the end marks it failed.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  size_t at() const { return at_; }
  bool failed() const { return failed_; }
  // Counted from the start of the span: 18 becomes 20, 20 stays 20.
  void alignTo4() { at_ = (at_ + 3) & ~size_t{3}; }
  // A skip past the end lands on the end and marks the reader failed, so every later read fails as
  // well.
  void skip(size_t n) { at_ = fits(n) ? at_ + n : bytes_.size(); }

  uint16_t word() {
    // A failed read gives 0 and does not move.
    if (!fits(2)) return 0;
    const uint16_t value = static_cast<uint16_t>(bytes_[at_] | bytes_[at_ + 1] << 8);
    at_ += 2;
    return value;
  }
  uint32_t dword() {
    // Kept as its own statement so the low word is surely read first; within one expression the
    // order of the two calls would be unspecified.
    const uint32_t low = word();
    return low | uint32_t{word()} << 16;
  }
  std::u16string string() {
    std::u16string text;
    // Ends at the terminating zero or at the end of the bytes.
    for (uint16_t c; !failed_ && (c = word()) != 0;) text.push_back(static_cast<char16_t>(c));
    return text;
  }
  // A name or an ordinal (0xFFFF and a word): the ordinal, or nullopt for a name.
  std::optional<uint16_t> nameOrOrdinal(std::u16string* name) {
    // Only peeks, so a name's first character is still there for string().
    if (fits(2) && (bytes_[at_] | bytes_[at_ + 1] << 8) == kOrdinalMark) {
      word();
      return word();
    }
    *name = string();
    return std::nullopt;
  }

 private:
  bool fits(size_t n) {
    if (at_ + n <= bytes_.size()) return true;
    failed_ = true;
    return false;
  }

  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
  bool failed_ = false;
};

}  // namespace

std::optional<DialogTemplate> DialogTemplate::parse(std::span<const uint8_t> bytes) {
  Reader in(bytes);
  // If the first word is not 1, the second is never read.
  if (in.word() != 1 || in.word() != 0xFFFF) return std::nullopt;  // version 1, the extended form
  in.skip(4 + 4);                                                   // help id, extended style
  const uint32_t style = in.dword();
  const uint16_t count = in.word();
  in.skip(4 * 2);  // x, y, cx, cy
  std::u16string ignored;
  in.nameOrOrdinal(&ignored);  // menu
  in.nameOrOrdinal(&ignored);  // class
  in.string();                 // title
  if (style & 0x40) {          // DS_SETFONT: size, weight, italic, charset, face
    in.skip(2 + 2 + 1 + 1);
    in.string();
  }
  DialogTemplate result;
  in.alignTo4();
  // Aligned, so the first item starts on a 4-byte boundary; keeping copies the header up to here.
  result.headerSize_ = in.at();
  for (uint16_t i = 0; i < count && !in.failed(); ++i) {
    in.alignTo4();
    DialogItem item;
    item.offset = in.at();
    in.skip(4);  // help id
    item.exStyle = in.dword();
    item.style = in.dword();
    item.x = static_cast<int16_t>(in.word());
    item.y = static_cast<int16_t>(in.word());
    item.cx = static_cast<int16_t>(in.word());
    item.cy = static_cast<int16_t>(in.word());
    item.id = in.dword();
    // An ordinal class is replaced by its predefined name.
    if (const auto ordinal = in.nameOrOrdinal(&item.className)) item.className = predefinedClass(*ordinal);
    // An ordinal title is dropped, leaving the title empty.
    if (in.nameOrOrdinal(&item.title)) item.title.clear();
    // The creation data starts with its own byte count.
    in.skip(in.word());  // creation data
    in.alignTo4();
    // The last item's alignment can run past the end: ending at byte 98 of 98, the reader aligns
    // to 100, and min keeps the size at 98.
    item.size = std::min(in.at(), bytes.size()) - item.offset;
    result.items_.push_back(std::move(item));
  }
  if (in.failed() || result.items_.size() != count) return std::nullopt;
  // The result keeps its own copy of the bytes, which keeping works from.
  result.bytes_.assign(bytes.begin(), bytes.end());
  return result;
}

std::vector<uint8_t> DialogTemplate::keeping(const std::function<bool(const DialogItem&)>& keep) const {
  // The header still holds the original count here; it is patched below.
  std::vector<uint8_t> out(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(headerSize_));
  uint16_t count = 0;
  for (const DialogItem& item : items_) {
    if (!keep(item)) continue;
    const auto from = bytes_.begin() + static_cast<std::ptrdiff_t>(item.offset);
    out.insert(out.end(), from, from + static_cast<std::ptrdiff_t>(item.size));
    // A clipped last item can end off a 4-byte boundary; the zero fill lets the next item start
    // aligned.
    out.resize((out.size() + 3) & ~size_t{3});
    ++count;
  }
  out[kItemCountOffset] = static_cast<uint8_t>(count);
  out[kItemCountOffset + 1] = static_cast<uint8_t>(count >> 8);
  return out;
}

}  // namespace ui
