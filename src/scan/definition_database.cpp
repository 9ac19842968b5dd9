#include "scan/definition_database.h"

#include <algorithm>

#include "common/byte_scan.h"
#include "common/text.h"
#include "scan/base64_decoder.h"

namespace scan {

std::string_view RecordDecoder::view(std::string_view base64, bool repeats) {
  decoder_.decode(base64);
  const auto [bytes, ascii] = decoder_.resultText();
  if (ascii) return bytes;
  if (!repeats) {
    converted_ = text::cp949ToUtf8(bytes);
    return converted_;
  }
  if (const auto known = utf8Of_.find(bytes); known != utf8Of_.end()) return known->second;
  // A table of distinct texts must not grow without end.
  if (utf8Of_.size() >= kMaxRemembered) utf8Of_.clear();
  return utf8Of_.emplace(std::string(bytes), text::cp949ToUtf8(bytes)).first->second;
}

namespace {

// The first `n` fields of a record separated by "#"; false when it has fewer.
// (bytescan: the library's search reads a byte at a time under Wine.)
bool leadingFields(std::string_view record, size_t n, std::string_view* fields) {
  for (size_t k = 0; k < n; ++k) {
    const size_t end = bytescan::find(record, '#');
    if (end == std::string_view::npos) {
      if (k + 1 < n) return false;
      fields[k] = record;
      return true;
    }
    fields[k] = record.substr(0, end);
    record.remove_prefix(end + 1);
  }
  return true;
}

}  // namespace

std::optional<FileItem> parseFileItem(std::string_view record) {
  std::string_view f[3];
  if (!leadingFields(record, 3, f)) return std::nullopt;
  return FileItem{std::string(f[0]), std::string(f[1]), std::string(f[2])};
}

std::optional<RegistryItem> parseRegistryItem(std::string_view record) {
  std::string_view f[5];
  if (!leadingFields(record, 5, f)) return std::nullopt;
  return RegistryItem{std::string(f[0]), std::string(f[1]), std::string(f[2]), std::string(f[3]),
                      std::string(f[4])};
}

std::optional<DigestItemView> digestItemFields(std::string_view record) {
  std::string_view f[3];
  if (!leadingFields(record, 3, f)) return std::nullopt;
  return DigestItemView{f[0], f[1], f[2]};
}

std::optional<DigestItem> parseDigestItem(std::string_view record) {
  const std::optional<DigestItemView> f = digestItemFields(record);
  if (!f) return std::nullopt;
  return DigestItem{std::string(f->fileName), std::string(f->size), std::string(f->digest)};
}

DefinitionDatabase DefinitionDatabase::load(platform::FileSystem& files, const std::string& path,
                                            bool* found) {
  return DefinitionDatabase(IniFile::load(files, path, found));
}

std::string DefinitionDatabase::version() const {
  return text::cp949ToUtf8(ini_.value(dbkey::kInfoSection, dbkey::kVersion));
}

std::string DefinitionDatabase::info() const {
  return text::cp949ToUtf8(ini_.value(dbkey::kInfoSection, dbkey::kInfo));
}

std::string DefinitionDatabase::countText() const {
  return text::cp949ToUtf8(ini_.value(dbkey::kTotalCount, dbkey::kCount));
}

int DefinitionDatabase::definitionCount() const {
  return std::min(ini_.count(dbkey::kTotalCount, dbkey::kCount),
                  ini_.highestSectionIndex(dbkey::kDefinitionPrefix));
}

int DefinitionDatabase::digestDefinitionCount() const {
  return std::min(ini_.count(dbkey::kTotalCountMd5, dbkey::kCount),
                  ini_.highestSectionIndex(dbkey::kDigestPrefix));
}

// Only sections the file holds are named, so the stored count alone bounds them.
std::vector<int> DefinitionDatabase::definitionNumbers() const {
  return ini_.sectionNumbers(dbkey::kDefinitionPrefix, ini_.count(dbkey::kTotalCount, dbkey::kCount));
}

std::vector<int> DefinitionDatabase::digestDefinitionNumbers() const {
  return ini_.sectionNumbers(dbkey::kDigestPrefix, ini_.count(dbkey::kTotalCountMd5, dbkey::kCount));
}

IniFile::SectionId DefinitionDatabase::numberedSection(std::string_view prefix, int i) const {
  lookups_->fetch_add(1, std::memory_order_relaxed);
  return ini_.section(std::string(prefix) + std::to_string(i));
}

std::string DefinitionDatabase::decodedValue(IniFile::SectionId section, std::string_view key) const {
  countLookup();
  RecordDecoder decoder;
  return std::string(decoder.view(ini_.value(section, key), /*repeats=*/false));
}

// Keys past the count are never read; keys absent below it hold no record.
std::vector<int> DefinitionDatabase::itemNumbers(IniFile::SectionId section, std::string_view countKey,
                                                 std::string_view prefix) const {
  return ini_.keyNumbers(section, prefix, ini_.count(section, countKey));
}

template <typename Item>
void DefinitionDatabase::readItems(IniFile::SectionId section, std::string_view countKey,
                                   std::string_view prefix, std::optional<Item> (*parse)(std::string_view),
                                   std::vector<Item>* items, int* shortRecords) const {
  for (int j : itemNumbers(section, countKey, prefix)) {
    if (auto item = parse(decodedValue(section, std::string(prefix) + std::to_string(j))))
      items->push_back(std::move(*item));
    else
      ++*shortRecords;
  }
}

Definition DefinitionDatabase::definition(int i, bool withRegistry) const {
  const IniFile::SectionId section = numberedSection(dbkey::kDefinitionPrefix, i);
  Definition d;
  d.name = decodedValue(section, dbkey::kName);
  d.info = decodedValue(section, dbkey::kInfo);
  readItems(section, dbkey::kFileCount, dbkey::kFilePrefix, parseFileItem, &d.files, &d.shortRecords);
  if (withRegistry)
    readItems(section, dbkey::kRegCount, dbkey::kRegPrefix, parseRegistryItem, &d.registryItems, &d.shortRecords);
  return d;
}

DigestDefinition DefinitionDatabase::digestDefinition(int i) const {
  const IniFile::SectionId section = numberedSection(dbkey::kDigestPrefix, i);
  DigestDefinition d;
  d.name = decodedValue(section, dbkey::kName);
  d.info = decodedValue(section, dbkey::kInfo);
  readItems(section, dbkey::kFileCount, dbkey::kFilePrefix, parseDigestItem, &d.items, &d.shortRecords);
  return d;
}

std::vector<IniFile::SectionId> DefinitionDatabase::digestDefinitionSections() const {
  return ini_.numberedSections(dbkey::kDigestPrefix, ini_.count(dbkey::kTotalCountMd5, dbkey::kCount));
}

// The keys are those digestDefinition() looks up: "Name" and "Info" and
// "FileCount" the first of their name, "File<n>" for n from 1 to the count,
// each the first of its name, by ascending n.
void DigestDefinitionReader::read(IniFile::SectionId section) {
  db_.countLookup();
  records_.clear();
  values_.clear();
  std::optional<std::string_view> name, info, count;
  db_.ini().forEachEntry(section, [&](const IniFile::EntryView& entry) {
    // Each key is told apart by its length and first letter before it is
    // compared in full.
    const std::string_view key = entry.key;
    if (key.size() < 4) return;
    switch (key.front() | 0x20) {
      case 'f':
        if (const int n = IniFile::indexAfter(key, dbkey::kFilePrefix); n > 0)
          records_.emplace_back(n, entry.value);
        else if (!count && text::equalsIgnoreCaseAscii(key, dbkey::kFileCount))
          count = entry.value;
        break;
      case 'n':
        if (!name && text::equalsIgnoreCaseAscii(key, dbkey::kName)) name = entry.value;
        break;
      case 'i':
        if (!info && text::equalsIgnoreCaseAscii(key, dbkey::kInfo)) info = entry.value;
        break;
    }
  });
  // Stable: of equal numbers the first in the file comes first and stays. A
  // definition written in order (nearly all) is not sorted: a stable sort
  // takes a buffer from the heap every time.
  const auto byNumber = [](const auto& a, const auto& b) { return a.first < b.first; };
  if (!std::is_sorted(records_.begin(), records_.end(), byNumber))
    std::stable_sort(records_.begin(), records_.end(), byNumber);
  records_.erase(std::unique(records_.begin(), records_.end(),
                             [](const auto& a, const auto& b) { return a.first == b.first; }),
                 records_.end());
  const int limit = text::atoiLike(count.value_or(std::string_view{}));
  for (const auto& [n, value] : records_) {
    if (n > limit) break;
    values_.push_back(value);
  }
  name_ = name.value_or(std::string_view{});
  info_ = info.value_or(std::string_view{});
}

}  // namespace scan
