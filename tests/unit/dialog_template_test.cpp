/*
 * Tests ui::DialogTemplate on extended dialog templates that TemplateWriter builds byte by byte.
 * parse reads the header and every item, returning an empty result for anything that is not a
 * whole extended template. keeping writes a new template holding only the items a predicate picks,
 * and that output must parse again with the same fields. Templates are tried with and without the
 * font block, with ordinal and named control classes, with creation data, and in truncated,
 * classic-form and short-counted shapes.
 */
#include "ui/dialog_template.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Writes an extended dialog template as a resource compiler lays it out.
class TemplateWriter {
 public:
  TemplateWriter(uint32_t style, uint16_t items) {
    // Extended header in order: version 1, the 0xFFFF signature, help id, extended style, style,
    // item count, then x, y, cx, cy.
    word(1), word(0xFFFF), dword(0), dword(0), dword(style), word(items);
    word(0), word(0), word(200), word(100);
    word(0), word(0), text(u"Caption");  // no menu, the dialog class, the title
    // 0x40 is DS_SETFONT. Only with it does the header carry point size, weight, italic, charset
    // and the typeface name, which moves where the first item starts.
    if (style & 0x40) word(9), word(400), byte(0), byte(1), text(u"Face");
  }
  // A control whose class is a predefined ordinal (0x80 Button, 0x82 Static).
  void item(uint32_t id, uint32_t style, uint16_t classOrdinal, const std::u16string& title,
            std::vector<uint8_t> data = {}) {
    align();
    // Help id, extended style 0x200, style, position 1,2, size 30x10, then the id. These are the
    // values the button assertions expect back.
    dword(0), dword(0x200), dword(style), word(1), word(2), word(30), word(10), dword(id);
    // The class is written as the 0xFFFF marker plus an ordinal. The title follows, then the size
    // of the creation data and the data itself, here 3 bytes for the static.
    word(0xFFFF), word(classOrdinal), text(title), word(static_cast<uint16_t>(data.size()));
    bytes.insert(bytes.end(), data.begin(), data.end());
  }
  // A control whose class is named.
  void namedItem(uint32_t id, const std::u16string& className) {
    align();
    dword(0), dword(0), dword(0), word(0), word(0), word(5), word(5), dword(id);
    // The title is an ordinal (0xFFFF, 7) rather than text. The test expects it to read back as an
    // empty title.
    text(className), word(0xFFFF), word(7), word(0);  // an ordinal title
  }

  std::vector<uint8_t> bytes;

 private:
  void byte(uint8_t b) { bytes.push_back(b); }
  void word(uint16_t w) { byte(static_cast<uint8_t>(w)), byte(static_cast<uint8_t>(w >> 8)); }
  void dword(uint32_t d) { word(static_cast<uint16_t>(d)), word(static_cast<uint16_t>(d >> 16)); }
  void text(const std::u16string& s) {
    for (char16_t c : s) word(c);
    word(0);
  }
  void align() {
    while (bytes.size() % 4) byte(0);
  }
};

std::vector<uint32_t> ids(const ui::DialogTemplate& t) {
  std::vector<uint32_t> out;
  for (const ui::DialogItem& item : t.items()) out.push_back(item.id);
  return out;
}

TEST(DialogTemplate, ReadsEveryItemAndKeepsTheChosenOnesAsAWholeTemplate) {
  for (uint32_t dialogStyle : {0x80C80040u, 0x80C80000u}) {  // with and without a font
    SCOPED_TRACE(dialogStyle);
    TemplateWriter w(dialogStyle, 4);
    w.item(1010, 0x5001000B, 0x80, u"닫기");
    w.item(1000, 0x50020000, 0x82, u"", {0xAA, 0xBB, 0xCC});
    w.namedItem(1025, u"SysListView32");
    w.item(1055, 0x50010003, 0x80, u"자동 업데이트");
    const auto parsed = ui::DialogTemplate::parse(w.bytes);
    ASSERT_TRUE(parsed);
    ASSERT_EQ(ids(*parsed), (std::vector<uint32_t>{1010, 1000, 1025, 1055}));
    const ui::DialogItem& button = parsed->items()[0];
    EXPECT_EQ(button.className, u"Button");
    EXPECT_EQ(button.title, u"닫기");
    EXPECT_EQ(button.style, 0x5001000Bu);
    EXPECT_EQ(button.exStyle, 0x200u);
    EXPECT_EQ((std::vector<int>{button.x, button.y, button.cx, button.cy}), (std::vector<int>{1, 2, 30, 10}));
    EXPECT_EQ(parsed->items()[1].className, u"Static");
    EXPECT_EQ(parsed->items()[2].className, u"SysListView32");
    EXPECT_EQ(parsed->items()[2].title, u"") << "an ordinal title";

    // Leaving out the static (with its creation data) and the list view.
    const std::vector<uint8_t> kept =
        parsed->keeping([](const ui::DialogItem& item) { return item.id == 1010 || item.id == 1055; });
    // keeping pads its output so the length is a multiple of 4.
    EXPECT_EQ(kept.size() % 4, 0u);
    const auto reread = ui::DialogTemplate::parse(kept);
    ASSERT_TRUE(reread);
    ASSERT_EQ(ids(*reread), (std::vector<uint32_t>{1010, 1055}));
    EXPECT_EQ(reread->items()[1].title, u"자동 업데이트");
    EXPECT_EQ(reread->items()[1].style, 0x50010003u);
    EXPECT_EQ(ui::DialogTemplate::parse(parsed->keeping([](const ui::DialogItem&) { return true; }))->items().size(),
              4u);
  }
}

TEST(DialogTemplate, RefusesWhatIsNotAWholeExtendedTemplate) {
  TemplateWriter w(0x80C80040u, 2);
  w.item(1010, 0, 0x80, u"X");
  w.item(1011, 0, 0x80, u"Y");
  std::vector<uint8_t> cut = w.bytes;
  cut.resize(cut.size() - 3);
  std::vector<uint8_t> old = w.bytes;
  // Bytes 2 and 3 hold the 0xFFFF signature. Zeroing them makes the data look like the classic
  // form, which parse must refuse.
  old[2] = 0;  // the classic form has no 0xFFFF signature
  old[3] = 0;
  TemplateWriter missing(0x80C80040u, 3);  // says three, holds one
  missing.item(1010, 0, 0x80, u"X");
  for (const auto& bytes : {cut, old, missing.bytes, std::vector<uint8_t>{}})
    EXPECT_FALSE(ui::DialogTemplate::parse(bytes));
}

}  // namespace
