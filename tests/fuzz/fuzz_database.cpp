// The INI reader and the three table loaders on arbitrary file bytes; the
// digest table's one-pass walk gives exactly the rows that reading each
// digest definition on its own gives.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "agent/detection_rows.h"
#include "scan/definition_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  scan::DefinitionDatabase db{scan::IniFile(std::string(reinterpret_cast<const char*>(data), size))};
  scan::ItemPathContext context;
  context.userName = "user";
  context.windowsFolder = "C:\\WINDOWS\\";
  context.commonStartMenu = "C:\\a\\b\\c\\d";
  context.exists = [](const std::string& p) { return p.size() % 2 == 0; };
  WorkFlags flags;
  (void)scan::loadProcessDefinitions(db, context, &flags);
  const std::vector<scan::DigestRow> digests = scan::loadDigestDefinitions(db, &flags).copies();
  std::vector<scan::DigestRow> oneByOne;
  for (int i : db.digestDefinitionNumbers()) {
    const scan::DigestDefinition d = db.digestDefinition(i);
    for (const scan::DigestItem& item : d.items)
      oneByOne.push_back({item.fileName, d.name, d.info, item.digest, item.size});
  }
  std::reverse(oneByOne.begin(), oneByOne.end());
  if (digests != oneByOne) __builtin_trap();
  (void)agent::loadDetectionTable(db, context);
  for (int i : db.definitionNumbers())
    for (const auto& item : db.definition(i).files)
      (void)scan::expandItemPath(item.path, item.kind, context, scan::Expansion::All);
  (void)db.version();
  (void)db.info();
  return 0;
}
