// An INI text read once and answered many times, exactly as the profile-string
// reader of Windows (GetPrivateProfileStringA, 260-byte buffer) answers: see
// parse() for how lines are read. Section and key names match without regard
// to ASCII case; a value loses a matching pair of quotes and is cut to 259
// bytes; anything missing reads as the empty text. Values are the file's own
// bytes (CP949 for our files).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_system.h"

namespace scan {

class IniFile {
 public:
  // Bytes of a value that a 260-byte profile-string buffer can hold.
  static constexpr size_t kMaxValueBytes = 259;

  IniFile() = default;
  explicit IniFile(std::string text);
  IniFile(const IniFile&) = delete;
  IniFile& operator=(const IniFile&) = delete;
  IniFile(IniFile&&) = default;
  IniFile& operator=(IniFile&&) = default;

  // The file read through `files`. A missing or unreadable file gives an
  // empty IniFile; *found says which.
  static IniFile load(platform::FileSystem& files, const std::string& path, bool* found = nullptr);

  // A section found once, for several lookups in it.
  using SectionId = uint32_t;
  static constexpr SectionId kNoSection = 0xFFFFFFFFu;
  SectionId section(std::string_view name) const;

  // The raw value, cut to kMaxValueBytes; empty when absent.
  std::string_view value(std::string_view section, std::string_view key) const;
  std::string_view value(SectionId section, std::string_view key) const;
  int count(SectionId section, std::string_view key) const;
  int highestKeyIndex(SectionId section, std::string_view prefix) const;
  // The value read as a count, like C atoi (0 when it is not a number).
  int count(std::string_view section, std::string_view key) const;
  bool has(std::string_view section, std::string_view key) const;

  size_t sectionCount() const { return sections_.size(); }

  // The highest n for which a section named prefix + n exists (n decimal,
  // without leading zeros, as the database numbers its sections); 0 if none.
  int highestSectionIndex(std::string_view prefix) const;
  // The same for the keys prefix + n of one section.
  int highestKeyIndex(std::string_view section, std::string_view prefix) const;

  // Every n from 1 to `limit` for which a section prefix + n exists, in
  // ascending order, each once; the same for the keys of one section. Walks
  // over these cost what the file holds, whatever its counts say.
  std::vector<int> sectionNumbers(std::string_view prefix, int limit) const;
  std::vector<int> keyNumbers(SectionId section, std::string_view prefix, int limit) const;
  // The sections that sectionNumbers() names, in the same order, already found.
  std::vector<SectionId> numberedSections(std::string_view prefix, int limit) const;

  // A section's entries in file order, each key with the value that value()
  // answers when the key is the first of its name in the section: one walk
  // for a reader that wants most of a small section's keys.
  struct EntryView {
    std::string_view key;
    std::string_view value;
  };
  template <typename F>
  void forEachEntry(SectionId section, F&& f) const {
    if (section >= sections_.size()) return;
    const Section& s = sections_[section];
    for (uint32_t e = s.first; e < s.first + s.count; ++e) f(EntryView{keyOf(entries_[e]), valueOf(entries_[e])});
  }
  // n when `name` is prefix + n (prefix in any ASCII case, n decimal from 1
  // without leading zeros and at most nine digits), else 0.
  static int indexAfter(std::string_view name, std::string_view prefix);

 private:
  // Entries are kept in one array grouped by section (a section is read only
  // where it first appears, so its entries stand together), in file order, so
  // a lookup reads a few neighbouring records; the few sections with many
  // keys get a hash table of their own entries.
  struct Section {
    uint32_t nameOffset = 0;  // into names_
    uint32_t nameLength = 0;
    uint32_t first = 0;  // into entries_
    uint32_t count = 0;
  };
  // Offsets into text_ rather than views: 16 bytes. A key's hash is made only
  // for the few sections that get a hash table (most keys are never looked
  // up by name: walks read them in order).
  struct Entry {
    uint32_t keyOffset = 0;
    uint32_t valueOffset = 0;
    uint32_t valueLength = 0;
    uint32_t keyLength = 0;
  };
  struct SectionSlot {
    uint32_t hash = 0;
    uint32_t index = kEmpty;  // into sections_
  };
  struct BigEntrySlot {
    uint32_t hash = 0;
    uint32_t entry = kEmpty;  // into entries_
  };
  static constexpr uint32_t kEmpty = 0xFFFFFFFFu;
  // Sections with more keys than this are looked up through bigSlots_.
  static constexpr uint32_t kLinearKeys = 16;

  void parse();
  // The slot holding `name`, or the empty one where it would go.
  size_t slotOf(std::string_view name, uint32_t hash) const;
  uint32_t findSection(std::string_view name) const;
  std::string_view nameOf(const Section& section) const {
    return {names_.data() + section.nameOffset, section.nameLength};
  }
  void indexSections(const std::vector<uint32_t>& hashes);
  void indexBigSections();
  const Entry* findEntry(SectionId section, std::string_view key) const;
  std::string_view keyOf(const Entry& entry) const {
    return {text_->data() + entry.keyOffset, entry.keyLength};
  }
  // Most values are short and unquoted: those are the stored text itself.
  std::string_view valueOf(const Entry& entry) const {
    const std::string_view stored{text_->data() + entry.valueOffset, entry.valueLength};
    if (stored.empty() || (stored.size() <= kMaxValueBytes && stored.front() != '"' && stored.front() != '\''))
      return stored;
    return quotedOrLongValue(stored);
  }
  static std::string_view quotedOrLongValue(std::string_view stored);
  // The sections prefix + n with n from 1 to `limit`, by ascending n.
  std::vector<std::pair<int, SectionId>> numberedSectionPairs(std::string_view prefix, int limit) const;

  // Held on the heap so that the views survive a move.
  std::unique_ptr<const std::string> text_;
  std::vector<Section> sections_;
  // The section names side by side, apart from the text: a walk over every
  // section reads this small array instead of a line here and there in the
  // whole file.
  std::string names_;
  std::vector<SectionSlot> sectionSlots_;
  std::vector<Entry> entries_;
  std::vector<BigEntrySlot> bigSlots_;
};

}  // namespace scan
