/*
 * Reads every definition's file items without registry data, expands each item's path for desktop
 * and Windows folders, skips one fixed path, and builds the table so the item added last becomes
 * row 0.
 */
#include "agent/detection_rows.h"

namespace agent {

DetectionTable loadDetectionTable(const scan::DefinitionDatabase& db, const scan::ItemPathContext& context) {
  DetectionTableBuilder table;
  for (int i : db.definitionNumbers()) {
    const scan::Definition d = db.definition(i, /*withRegistry=*/false);
    for (const scan::FileItem& item : d.files) {
      const std::string path =
          scan::expandItemPath(item.path, item.kind, context, scan::Expansion::DesktopAndWindows);
      if (path == "C:\\DelUS.bat") continue;
      table.add(path, item.size, d.name);
    }
  }
  return table.newestFirst();
}

}  // namespace agent
