/*
 * Checks, row by row, how refusalOf maps a Windows error code plus a read-only flag to a Refusal,
 * and the text refusalText gives for it. Error 5 means NoRights unless the file is read-only; 0
 * gives "still there"; any unlisted code falls to Other and its text carries the number.
 */
#include "cli/removal_refusal.h"

#include <gtest/gtest.h>

namespace {

using cli::Refusal;

TEST(RemovalRefusal, ReasonOfEachWindowsError) {
  struct Row {
    uint32_t error;
    bool readOnly;
    Refusal refusal;
    const char* text;
  };
  const Row rows[] = {
      {5, false, Refusal::NoRights, "access denied (run tvscan as administrator)"},
      {1314, false, Refusal::NoRights, "access denied (run tvscan as administrator)"},
      // A read-only file is refused with "access denied" as well: rights are not the cause.
      {5, true, Refusal::ReadOnly, "the file is read-only"},
      {32, false, Refusal::InUse, "in use by another program"},
      {33, false, Refusal::InUse, "in use by another program"},
      {0, false, Refusal::Other, "still there"},
      {145, false, Refusal::Other, "Windows error 145"},
  };
  for (const Row& row : rows) {
    const Refusal refusal = cli::refusalOf(row.error, row.readOnly);
    EXPECT_EQ(refusal, row.refusal) << row.error << (row.readOnly ? " read-only" : "");
    EXPECT_EQ(cli::refusalText(refusal, row.error), row.text) << row.error;
  }
}

}  // namespace
