// Times reading a definition database the ways the programs read it: the
// parse, the three start-up tables, and a walk of every definition.
#include <chrono>
#include <cstdio>
#include <string>

#include "agent/detection_rows.h"
#include "common/file_io.h"
#include "scan/definition_tables.h"
#include "scan/digest_index.h"
#ifdef _WIN32
#include "platform/win32/win32_file_system.h"
#endif

namespace {

// Runs f once and returns the wall time it took in seconds, measured on the steady clock so a
// change of the system time cannot skew it.
template <typename F>
double seconds(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  // Exactly one argument, the database's path, or the usage line and exit code 2.
  if (argc != 2) {
    std::fprintf(stderr, "usage: dbbench torvane.ini\n");
    return 2;
  }
  // Declared outside the timed lambda so the parsed database outlives it and every later step
  // reads the same one.
  scan::DefinitionDatabase db;
  // Reading the file counts as part of the parse, as the programs read it.
  const double parse = seconds([&] {
#ifdef _WIN32
    win32::Win32FileSystem files;
    db = scan::DefinitionDatabase::load(files, argv[1]);
#else
    std::string text;
    // Elsewhere the whole file is read into one string and handed to the parser, so the read is
    // inside the parse time here too.
    fileio::readWholeFile(argv[1], &text);
    db = scan::DefinitionDatabase(scan::IniFile(std::move(text)));
#endif
  });
  // One fixed context, passed to both the process table and the detection table.
  scan::ItemPathContext context;
  context.userName = "user";
  context.windowsFolder = "C:\\WINDOWS\\";
  size_t processRows = 0, digestRows = 0, detectionRows = 0, items = 0;
  const double process = seconds([&] { processRows = scan::loadProcessDefinitions(db, context, nullptr).size(); });
  scan::DigestTable digestTable;
  // The digest table is kept outside the lambda because the index and the free below both need it.
  const double digest = seconds([&] { digestTable = scan::loadDigestDefinitions(db, nullptr); });
  digestRows = digestTable.size();
  // The index lives only inside the lambda, so this time covers both building it and destroying
  // it.
  const double index = seconds([&] { scan::DigestIndex built(digestTable); });
  // Moving the table into a local that dies at the lambda's end puts only its destruction inside
  // the timing; digestTable is left moved-from.
  const double freed = seconds([&] { scan::DigestTable gone = std::move(digestTable); });
  const double detection = seconds([&] { detectionRows = agent::loadDetectionTable(db, context).size(); });
  const double walk = seconds([&] {
    // Definitions are numbered from 1 to definitionCount inclusive; each comes back by value, so
    // the walk times building every one.
    for (int i = 1, n = db.definitionCount(); i <= n; ++i) {
      const scan::Definition d = db.definition(i);
      // The files plus registry items of every definition, summed and printed with the walk.
      items += d.files.size() + d.registryItems.size();
    }
  });
  std::printf("definitions %d, digest definitions %d\n", db.definitionCount(), db.digestDefinitionCount());
  std::printf("parse                    %.3f s\n", parse);
  std::printf("process table            %.3f s  (%zu rows)\n", process, processRows);
  std::printf("digest table             %.3f s  (%zu rows)\n", digest, digestRows);
  std::printf("digest index             %.3f s\n", index);
  std::printf("digest table freed       %.3f s\n", freed);
  std::printf("detection table          %.3f s  (%zu rows)\n", detection, detectionRows);
  std::printf("walk of every definition %.3f s  (%zu items)\n", walk, items);
  return 0;
}
