// What the quarantine keeps about one item: what was found, where, when, and
// every piece it took (folders, files, registry keys and values), in the
// order they are put back. Stored as UTF-8 text lines beside the item's bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace quarantine {

enum class ItemKind { File, Folder, RegistryValue, RegistryKey };

// "파일", "폴더", "레지값", "레지키": the kind as the lists show it.
std::string_view kindText(ItemKind kind);

// One piece of an item. Files and folders: `relative` is the path below the
// item ("" is the item itself). Keys and values: `relative` is the subkey
// path below the item's key ("" is the key itself).
struct StoredPiece {
  enum class Type { Folder, File, Key, Value };
  Type type = Type::File;
  std::string relative;
  uint32_t attributes = 0;
  platform::FileTimes times;
  uint64_t size = 0;        // files: their bytes, stored one after another in piece order
  std::string md5;          // files: 32 upper-case hex digits
  std::string valueName;    // values
  uint32_t valueType = 0;   // values: the REG_* type
  std::string data;         // values: the raw data
  bool operator==(const StoredPiece&) const = default;
};

struct QuarantineRecord {
  std::string id;
  int64_t time = 0;       // when it was taken, seconds since 1970 (UTC)
  std::string name;       // the definition's name
  std::string type;       // the definition's type text
  std::string location;   // as the finding showed it
  ItemKind kind = ItemKind::File;
  std::string path;       // files and folders
  std::string root;       // registry: "HKEY_LOCAL_MACHINE", ...
  std::string view;       // registry: the view the key was read in
  std::string keyPath;    // registry
  std::string valueName;  // registry values
  uint64_t size = 0;      // the file's size; a folder's: all its files
  std::string md5;        // the file's MD5; empty for other kinds
  std::vector<StoredPiece> pieces;
  bool operator==(const QuarantineRecord&) const = default;
};

std::string recordText(const QuarantineRecord& record);
// nullopt when the text is not a whole record.
std::optional<QuarantineRecord> parseRecord(std::string_view text);

}  // namespace quarantine
