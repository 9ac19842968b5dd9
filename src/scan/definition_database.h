// The definition database "torvane.ini": header facts, numbered definitions
// (files and registry entries of a malicious program) and numbered digest
// definitions (files known by their MD5). Records are Base64 of CP949 text;
// everything handed out here is UTF-8.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "scan/base64_decoder.h"
#include "scan/ini_file.h"

namespace scan {

// Turns stored values into UTF-8 text: Base64, then CP949 unless the bytes
// are ASCII. One buffer serves every value; texts that repeat across a
// table (types, names shared by many rows) are converted once.
class RecordDecoder {
 public:
  // The text of a value, valid until the next call. `repeats`: the text is
  // likely to come again (remembered, up to a bound).
  std::string_view view(std::string_view base64, bool repeats);

 private:
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  static constexpr size_t kMaxRemembered = 4096;
  Base64Decoder decoder_;
  std::string converted_;
  std::unordered_map<std::string, std::string, TextHash, std::equal_to<>> utf8Of_;
};

// The location kinds of a file item, and the other kinds a finding can have.
namespace kind {
inline constexpr const char* kDesktop = "바탕화면";
inline constexpr const char* kProgramGroup = "프로그램그룹";
inline constexpr const char* kWindows = "윈도우";
inline constexpr const char* kSystem = "시스템";
inline constexpr const char* kFile = "파일";
inline constexpr const char* kFolder = "폴더";
inline constexpr const char* kMd5 = "MD5";
inline constexpr const char* kRegistryValue = "레지값";
inline constexpr const char* kRegistryKey = "레지키";
}  // namespace kind

// The size (or registry data) that matches anything.
inline constexpr const char* kAnySize = "default";
// The token of a desktop path that stands for the user's name.
inline constexpr const char* kUserNameToken = "사용자이름";

// Section and key names of the file.
namespace dbkey {
inline constexpr const char* kInfoSection = "DBINFO";
inline constexpr const char* kVersion = "Version";
inline constexpr const char* kInfo = "Info";
inline constexpr const char* kTotalCount = "TotalCount";
inline constexpr const char* kTotalCountMd5 = "TotalCountMD5";
inline constexpr const char* kCount = "Count";
inline constexpr const char* kDefinitionPrefix = "Torvane";
inline constexpr const char* kDigestPrefix = "TorvaneMD5";
inline constexpr const char* kName = "Name";
inline constexpr const char* kFileCount = "FileCount";
inline constexpr const char* kRegCount = "RegCount";
inline constexpr const char* kFilePrefix = "File";
inline constexpr const char* kRegPrefix = "Reg";
}  // namespace dbkey

inline constexpr const char* kDatabaseFileName = "torvane.ini";

struct FileItem {
  std::string path;
  std::string size;  // decimal bytes or "default"
  std::string kind;  // one of kind::*
  bool operator==(const FileItem&) const = default;
};

struct RegistryItem {
  std::string root;  // "HKEY_LOCAL_MACHINE", "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER"
  std::string keyPath;
  std::string valueName;
  std::string data;  // or "default"
  std::string kind;  // "레지값" or "레지키"
  bool operator==(const RegistryItem&) const = default;
};

struct DigestItem {
  std::string fileName;
  std::string size;
  std::string digest;  // 32 hexadecimal digits, either case
  bool operator==(const DigestItem&) const = default;
};

// A record with fewer fields than its kind needs has no item (nullopt);
// fields past the needed ones are ignored.
std::optional<FileItem> parseFileItem(std::string_view record);
std::optional<RegistryItem> parseRegistryItem(std::string_view record);
std::optional<DigestItem> parseDigestItem(std::string_view record);

struct Definition {
  std::string name;
  std::string info;
  std::vector<FileItem> files;
  std::vector<RegistryItem> registryItems;
  int shortRecords = 0;  // records skipped for having too few fields
};

struct DigestDefinition {
  std::string name;
  std::string info;
  std::vector<DigestItem> items;
  int shortRecords = 0;
};

// A digest item's fields as views.
struct DigestItemView {
  std::string_view fileName;
  std::string_view size;
  std::string_view digest;
};

class DefinitionDatabase {
 public:
  DefinitionDatabase() = default;
  explicit DefinitionDatabase(IniFile ini) : ini_(std::move(ini)) {}
  // The file read through `files`; a missing file gives an empty database
  // (every count 0).
  static DefinitionDatabase load(platform::FileSystem& files, const std::string& path,
                                 bool* found = nullptr);

  std::string version() const;    // DBINFO "Version"
  std::string info() const;       // DBINFO "Info"
  std::string countText() const;  // TotalCount "Count" as stored

  // The number of definitions to walk: the stored count, but no further than
  // the last definition section the file holds (a hostile count of two
  // billion must not walk two billion empty sections).
  int definitionCount() const;
  int digestDefinitionCount() const;
  // The definitions to read: the numbers up to the count whose sections the
  // file holds, ascending. An absent section holds nothing, so walks take
  // these instead of every number up to the count.
  std::vector<int> definitionNumbers() const;
  std::vector<int> digestDefinitionNumbers() const;

  // Definition i (1-based), read and decoded. `withRegistry` false skips the
  // registry items (only the scan reads them).
  Definition definition(int i, bool withRegistry = true) const;
  DigestDefinition digestDefinition(int i) const;
  // For a walk over every digest definition (DigestDefinitionReader): the
  // sections of digestDefinitionNumbers(), found once, in that order.
  std::vector<IniFile::SectionId> digestDefinitionSections() const;

  const IniFile& ini() const { return ini_; }
  // Sections and keys looked up so far by the readers: lets a test bound the
  // work a file costs.
  uint64_t lookups() const { return lookups_->load(std::memory_order_relaxed); }

 private:
  friend class DigestDefinitionReader;
  void countLookup() const { lookups_->fetch_add(1, std::memory_order_relaxed); }
  std::string decodedValue(IniFile::SectionId section, std::string_view key) const;
  IniFile::SectionId numberedSection(std::string_view prefix, int i) const;
  std::vector<int> itemNumbers(IniFile::SectionId section, std::string_view countKey,
                               std::string_view prefix) const;
  // The records prefix + n of a section, parsed; those too short are counted.
  template <typename Item>
  void readItems(IniFile::SectionId section, std::string_view countKey, std::string_view prefix,
                 std::optional<Item> (*parse)(std::string_view), std::vector<Item>* items,
                 int* shortRecords) const;

  IniFile ini_;
  std::shared_ptr<std::atomic<uint64_t>> lookups_ = std::make_shared<std::atomic<uint64_t>>(0);
};

// Finds the stored values of digest definitions one after another, the
// values digestDefinition() decodes, at the cost a table of all of them
// wants: one walk over a section's entries instead of a lookup per key. The
// values are the database's own text (Base64), views valid while the database
// lives; what read() gives stays valid until the next read().
class DigestDefinitionReader {
 public:
  explicit DigestDefinitionReader(const DefinitionDatabase& db) : db_(db) {}

  void read(IniFile::SectionId section);
  std::string_view name() const { return name_; }
  std::string_view info() const { return info_; }
  // The "File<n>" values digestDefinition() reads, in its order.
  const std::vector<std::string_view>& records() const { return values_; }

 private:
  const DefinitionDatabase& db_;
  std::vector<std::pair<int, std::string_view>> records_;  // "File<n>" values by n
  std::vector<std::string_view> values_;
  std::string_view name_, info_;
};

// The first three fields of a decoded digest record, "fileName#size#digest",
// as views into it; nullopt when it has fewer (a short record).
std::optional<DigestItemView> digestItemFields(std::string_view record);

}  // namespace scan
