// The in-memory tables built from the database at start-up: the process
// table and the digest table of the main program. Each table holds its newest
// row first (rows are inserted at the top). A table keeps its texts in an
// arena of its own: a row is a few views into it, valid while the table lives
// (also after the database it was read from is gone).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/work_flags.h"
#include "scan/definition_database.h"
#include "scan/item_path.h"
#include "scan/text_arena.h"

namespace scan {

struct ProcessDefinitionRow {  // list control 1026
  std::string fileName;  // "파일이름"
  std::string name;      // "이름"
  std::string path;      // "항목": the expanded path
  std::string type;      // "종류"
  std::string kind;      // "기타": the location kind
  bool operator==(const ProcessDefinitionRow&) const = default;
};

struct DigestRow {  // list control 1028
  std::string fileName;  // "파일이름"
  std::string name;      // "이름"
  std::string type;      // "종류"
  std::string digest;    // "MD5"
  std::string size;      // "크기"
  bool operator==(const DigestRow&) const = default;
};

// A row of a table as views into the table's texts.
struct ProcessRowView {
  std::string_view fileName, name, path, type, kind;
  ProcessDefinitionRow copy() const;
};

struct DigestRowView {
  std::string_view fileName, name, type, digest, size;
  DigestRow copy() const;
};

class ProcessTable {
 public:
  size_t size() const { return rows_.size(); }
  bool empty() const { return rows_.empty(); }
  ProcessRowView operator[](size_t i) const;
  // Every row as owned texts, newest first.
  std::vector<ProcessDefinitionRow> copies() const;

 private:
  friend ProcessTable loadProcessDefinitions(const DefinitionDatabase&, const ItemPathContext&, WorkFlags*,
                                             const std::function<void(const ProcessRowView&)>&);
  struct Row {
    std::string_view path, name, type, kind;
  };
  TextArena texts_;
  std::vector<Row> rows_;
};

class DigestTable {
 public:
  size_t size() const { return rows_.size(); }
  bool empty() const { return rows_.empty(); }
  DigestRowView operator[](size_t i) const;
  std::vector<DigestRow> copies() const;

 private:
  friend DigestTable loadDigestDefinitions(const DefinitionDatabase&, WorkFlags*,
                                           const std::function<void(const DigestRowView&)>&);
  // A record's first three fields stand as they were stored,
  // "fileName#size#digest", so a row keeps one pointer and three lengths
  // for them (a value is at most 259 bytes; decoded and in UTF-8, far below
  // 65,535).
  struct Row {
    const char* record;
    const char* name;
    const char* type;
    uint16_t fileNameLength, sizeLength, digestLength, nameLength, typeLength;
  };
  TextArena texts_;
  std::vector<Row> rows_;
};

// Every loader calls onRow (if given) in reading order, as each row is made,
// and returns the whole table newest first. When flags->stopRequest is set
// before a definition, the loader clears flags->busy and ends early.
ProcessTable loadProcessDefinitions(const DefinitionDatabase& db, const ItemPathContext& context, WorkFlags* flags,
                                    const std::function<void(const ProcessRowView&)>& onRow = {});

DigestTable loadDigestDefinitions(const DefinitionDatabase& db, WorkFlags* flags,
                                  const std::function<void(const DigestRowView&)>& onRow = {});

// The file name of a path: the text after its last backslash.
std::string fileNameOf(std::string_view path);
// True for a file name whose extension is exactly "exe" or "EXE".
bool isProcessFileName(std::string_view fileName);

}  // namespace scan
