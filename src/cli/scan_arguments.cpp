/*
 * Turns tvscan's argument list into a ScanArguments in one pass, then rejects combinations that do
 * not go together. Plain flags set a field. Options with a value take the next argument through a
 * shared lambda that refuses a missing, empty or repeated value. The combination checks run in a
 * fixed order after the loop, so when several rules are broken the first one in that order names
 * the error. kScanUsage is the text main prints for --help and after any parse error.
 */
#include "cli/scan_arguments.h"

namespace cli {
namespace {

// A decimal number from 1 to kMaxScanThreads, nothing else.
std::optional<int> threadCount(const std::string& text) {
  // Allowing at most two characters keeps the value within 0..99 before the range check, so the
  // sum cannot overflow. A sign or a blank fails the digit test. For example, "07" gives 7 and
  // "16" gives 16, while "17" and "0" fail the range.
  if (text.empty() || text.size() > 2) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > kMaxScanThreads) return std::nullopt;
  return value;
}

}  // namespace

const char kScanUsage[] =
    "tvscan - scans this computer for the malware of the definition database\n"
    "\n"
    "usage: tvscan [--quick | --full] [--path DIR] [--db FILE] [--threads N] [--remedy] [--quiet]\n"
    "              [--history-db FILE]\n"
    "       tvscan --history [--csv FILE] [--history-db FILE]\n"
    "       tvscan --list-quarantine | --restore ID | --delete-quarantined ID\n"
    "  --quick      running processes and the database's files and registry entries (default)\n"
    "  --full       also every file below the top folder, by MD5\n"
    "  --path DIR   top folder of the full scan (default: the stored scan location when\n"
    "               \"ScanPath\" is on, else C:\\)\n"
    "  --db FILE    the definition database (default: torvane.ini beside tvscan.exe)\n"
    "  --threads N  threads that digest the full scan's files, 1 to 16 (default: one per\n"
    "               logical processor, at most 16); the findings are the same\n"
    "  --remedy     remove what was found: end its programs, move its files, folders and\n"
    "               registry entries into the quarantine (the \"AutoRemedy\" option is not\n"
    "               used); protected system items are never removed\n"
    "  --quiet      no progress line\n"
    "  --history    print the protection history, newest first, one event a line:\n"
    "               time<TAB>program<TAB>event<TAB>name<TAB>location<TAB>outcome\n"
    "               (time as YYYY-MM-DD HH:MM:SS, local time)\n"
    "  --csv FILE   with --history: write the history to FILE as a UTF-8 CSV file instead\n"
    "  --history-db FILE  the history database (default: Torvane\\history.db in the\n"
    "               machine's program-data folder)\n"
    "  --list-quarantine         the quarantined items, newest first, one a line:\n"
    "                            ID<TAB>time<TAB>name<TAB>location<TAB>kind\n"
    "  --restore ID              puts the item back where it was (exit 0 restored, 1 refused\n"
    "                            with the reason on standard error, 2 unknown ID)\n"
    "  --delete-quarantined ID   removes the item for good (exit 0, or 2 unknown ID)\n"
    "\n"
    "Each finding is one line on standard output: name<TAB>location<TAB>type<TAB>kind (UTF-8).\n"
    "Progress and the summary go to standard error. Ctrl+C stops the scan; what was found\n"
    "so far is reported. Every scan, finding and remedy is recorded in the history; an\n"
    "event the history cannot take is noted on standard error and the scan goes on.\n"
    "exit codes: 0 nothing found, 1 something found, 2 bad arguments, database or folder,\n"
    "            3 --remedy could not remove everything (each such finding is named with the\n"
    "            reason; Windows refusing access means tvscan needs administrator rights);\n"
    "--history: 0, or 2 when the history cannot be read or the CSV file written\n";

std::optional<ScanArguments> parseScanArguments(const std::vector<std::string>& args,
                                                std::string* error) {
  ScanArguments out;
  // --quick has no field of its own because the quick scan is the default. It is kept only to
  // reject it beside --full, --history or a quarantine command.
  bool quick = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes args[i+1] as the option's value and steps past it. The next argument only has to be
    // non-empty, so "--path --full" takes "--full" as the folder. A slot that is already filled
    // means the option came twice.
    auto value = [&](std::optional<std::string>* slot) {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        *error = a + " needs a value";
        return false;
      }
      if (*slot) {
        *error = a + " is given twice";
        return false;
      }
      *slot = args[++i];
      return true;
    };
    if (a == "--quick") {
      quick = true;
    } else if (a == "--full") {
      out.full = true;
    } else if (a == "--path") {
      if (!value(&out.path)) return std::nullopt;
    } else if (a == "--db") {
      if (!value(&out.database)) return std::nullopt;
    } else if (a == "--threads") {
      // --threads reads into a local slot, so value() never sees a repeat. The repeat is found
      // instead by out.threads being nonzero, which works because an accepted count is at least 1.
      // When the count is bad and also repeated, "given twice" is the message.
      std::optional<std::string> text;
      if (!value(&text)) return std::nullopt;
      const std::optional<int> count = threadCount(*text);
      if (!count || out.threads != 0) {
        *error = out.threads != 0 ? "--threads is given twice"
                                  : "--threads needs a number from 1 to " + std::to_string(kMaxScanThreads);
        return std::nullopt;
      }
      out.threads = *count;
    } else if (a == "--remedy") {
      out.remedy = true;
    } else if (a == "--quiet") {
      out.quiet = true;
    } else if (a == "--history") {
      out.history = true;
    } else if (a == "--csv") {
      if (!value(&out.csv)) return std::nullopt;
    } else if (a == "--history-db") {
      if (!value(&out.historyDatabase)) return std::nullopt;
    } else if (a == "--list-quarantine" || a == "--restore" || a == "--delete-quarantined") {
      // Only one of the three quarantine commands may appear. --list-quarantine takes no value,
      // and the other two take the item's ID.
      if (out.quarantine != ScanArguments::Quarantine::None) {
        *error = "one quarantine command at a time";
        return std::nullopt;
      }
      out.quarantine = a == "--list-quarantine" ? ScanArguments::Quarantine::List
                       : a == "--restore"       ? ScanArguments::Quarantine::Restore
                                                : ScanArguments::Quarantine::Delete;
      if (a != "--list-quarantine" && !value(&out.quarantineId)) return std::nullopt;
    } else if (a == "--help" || a == "-h" || a == "/?") {
      // Parsing goes on after a help flag, so a bad argument elsewhere still fails instead of
      // printing the usage.
      out.help = true;
    } else {
      *error = "unknown argument '" + a + "'";
      return std::nullopt;
    }
  }
  if (quick && out.full) {
    *error = "--quick and --full exclude each other";
    return std::nullopt;
  }
  if (out.csv && !out.history) {
    *error = "--csv belongs to --history";
    return std::nullopt;
  }
  // Only these scan options are refused with --history. --path and --threads without --full are
  // caught later by the full-scan rules.
  if (out.history && (quick || out.full || out.database || out.remedy)) {
    *error = "--history does not scan: it takes only --csv and --history-db";
    return std::nullopt;
  }
  // This runs after the history rule, so "--restore X --history" fails here: --history alone
  // passes the rule above.
  if (out.quarantine != ScanArguments::Quarantine::None &&
      (quick || out.full || out.database || out.remedy || out.history)) {
    *error = "a quarantine command is not a scan: it takes no scan arguments";
    return std::nullopt;
  }
  // A thread count or a top folder means nothing to the quick scan, so each needs --full;
  // "--threads 4" alone fails here.
  if (out.threads != 0 && !out.full) {
    *error = "--threads belongs to a full scan (--full)";
    return std::nullopt;
  }
  if (out.path && !out.full) {
    *error = "--path belongs to a full scan (--full)";
    return std::nullopt;
  }
  return out;
}

}  // namespace cli
