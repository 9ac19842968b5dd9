// An extended dialog template (the DLGTEMPLATEEX a resource compiler makes)
// read from its bytes: each control's item, and a copy of the template that
// leaves some controls out, so that a window can show before its hidden
// controls exist and make them afterwards, each from its item.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ui {

struct DialogItem {
  uint32_t exStyle = 0;
  uint32_t style = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  uint32_t id = 0;
  std::u16string className;  // a predefined class (an ordinal in the template) by its name
  std::u16string title;      // empty for an ordinal title
  size_t offset = 0;         // the item's bytes in the template, its padding included
  size_t size = 0;
};

class DialogTemplate {
 public:
  // nullopt for bytes that are not a whole extended template.
  static std::optional<DialogTemplate> parse(std::span<const uint8_t> bytes);

  const std::vector<DialogItem>& items() const { return items_; }
  // The template with only the items `keep` accepts, in their order.
  std::vector<uint8_t> keeping(const std::function<bool(const DialogItem&)>& keep) const;

 private:
  std::vector<uint8_t> bytes_;
  size_t headerSize_ = 0;  // up to the first item
  std::vector<DialogItem> items_;
};

}  // namespace ui
