// Writes into a PendingFile for the path it is given, says "ready" on its
// output and then waits, never committing: the test ends it half-way.
#include <windows.h>

#include <cstdio>
#include <string>

#include "update/win32/pending_file.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  update::PendingFile file;
  if (!file.open(argv[1]) || !file.write(std::string(1 << 20, 'x'))) return 1;
  std::puts("ready");
  std::fflush(stdout);
  Sleep(120000);
  return 0;
}
