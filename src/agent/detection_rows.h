// The agent's detection table as the database gives it: every file item of
// every definition (list control 1011), newest first.
#pragma once

#include "agent/detection_table.h"
#include "scan/definition_database.h"
#include "scan/item_path.h"

namespace agent {

// Every file item with its path expanded, "C:\DelUS.bat" left out.
DetectionTable loadDetectionTable(const scan::DefinitionDatabase& db, const scan::ItemPathContext& context);

}  // namespace agent
