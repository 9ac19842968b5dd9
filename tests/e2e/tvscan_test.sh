#!/bin/bash
# tvscan end to end under Wine: arguments, exit codes, finding lines, the
# stored scan location, the database beside the program, --remedy, and the
# protection history (--history, --csv; a damaged or locked history), and
# Ctrl+C pressed during a scan.
# usage: tvscan_test.sh TVSCAN TVDB HISTORY_WRITER CTRL_C   (TVSCAN_RUNNER runs them under Wine)
set -u
tvscan=$1
tvdb=$2
history_writer=$3
ctrl_c=$4
runner=${TVSCAN_RUNNER:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# Paths as the programs see them: Wine maps drive Z: to /.
p() { echo "Z:${1//\//\\}"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
scan() {  # scan WANTED_EXIT DESCRIPTION -- ARGS...
  local want=$1 what=$2; shift 3
  $runner "$tvscan" "$@" >"$work/out" 2>"$work/err"; local got=$?
  [ "$got" = "$want" ] || fail "$what: exit $got, wanted $want ($(cat "$work/err"))"
}
reg_main() { $runner reg "$1" 'HKLM\SOFTWARE\Torvane_KOR' "${@:2}" >/dev/null 2>&1; }

fixture=$work/fixture
mkdir -p "$fixture/tree/sub" "$fixture/악성 폴더"
printf 'bad' >"$fixture/evil.txt"
printf 'X5O!P%%@AP[4\\PZX54(P^)7CC)7}$EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*' >"$fixture/tree/sub/eicar.com"
cat >"$work/db.txt" <<SRC
version = 1
info = test : 2026
definition = 시험악성 | 트로이
file = $(p "$fixture/evil.txt")#3#파일
file = $(p "$fixture/악성 폴더")#default#폴더
file = $(p "$fixture/absent.exe")#default#파일
digest = EICAR-Test-File | 테스트 파일
file = eicar.com#68#44d88612fea8a8f36de82e1278abb02f
SRC
$runner "$tvdb" build "$(p "$work/db.txt")" -o "$(p "$work/torvane.ini")" || fail "tvdb build"
db=$(p "$work/torvane.ini")
tab=$'\t'

# Arguments and inputs that cannot be used: exit 2 and a clear message.
scan 0 "help" -- --help
grep -q '^usage: tvscan' "$work/out" || fail "help lacks usage"
grep -q -- '--history \[--csv FILE\]' "$work/out" || fail "help lacks --history"
scan 2 "unknown argument" -- --frobnicate
grep -q "unknown argument '--frobnicate'" "$work/err" || fail "message: $(cat "$work/err")"
scan 2 "quick and full" -- --quick --full --db "$db"
scan 2 "path without full" -- --path "$(p "$fixture")" --db "$db"
scan 2 "db without value" -- --db
scan 2 "missing database" -- --db "$(p "$work/none.ini")"
grep -q 'none.ini: the database cannot be read' "$work/err" || fail "message: $(cat "$work/err")"
scan 2 "missing folder" -- --full --path "$(p "$work/none")" --db "$db"
grep -q 'none: no such folder' "$work/err" || fail "message: $(cat "$work/err")"

# Quick scan: the database's files and folders, one line each, newest last.
scan 1 "quick scan" -- --quiet --db "$db"
printf '%s\n' "시험악성${tab}$(p "$fixture/evil.txt")${tab}트로이${tab}파일" \
  "시험악성${tab}$(p "$fixture/악성 폴더")${tab}트로이${tab}폴더" >"$work/want"
cmp -s "$work/out" "$work/want" || fail "quick scan lines: $(cat -A "$work/out")"
grep -q '검사결과 : 2 개의 악성코드가 발견 되었습니다.' "$work/err" || fail "summary: $(cat "$work/err")"

# Full scan of a folder: the digest hit too.
scan 1 "full scan" -- --full --quiet --path "$(p "$fixture/tree")" --db "$db"
grep -qx "EICAR-Test-File${tab}$(p "$fixture/tree/sub/eicar.com" | sed 's/\\/\\\\/g')${tab}테스트 파일${tab}MD5" "$work/out" ||
  fail "full scan lacks the EICAR line: $(cat -A "$work/out")"
[ "$(wc -l <"$work/out")" = 3 ] || fail "full scan: $(wc -l <"$work/out") lines, wanted 3"

# A tree where every file is a candidate (each of its sizes is a row's), so
# every file is digested: one digesting thread and one per processor (and
# more threads than files in a folder) print the same lines in the same order.
many=$work/many
for d in $(seq 0 7); do
  mkdir -p "$many/d$d/inner"
  for f in $(seq 0 39); do
    head -c $(((d * 40 + f) % 5 * 700 + 100)) /dev/urandom >"$many/d$d/f$f.bin"
  done
  head -c 300000 /dev/urandom >"$many/d$d/inner/large.bin"
done
{
  echo "version = 1"
  echo "info = many : 2026"
  for size in 100 800 1500 2200 2900 300000; do
    echo "digest = Size-$size | 크기"
    echo "file = none#$size#00000000000000000000000000000000"
  done
  n=0
  for file in $(find "$many" -name '*.bin' | sort | awk 'NR % 9 == 1'); do
    n=$((n + 1))
    echo "digest = Known-$n | 테스트 파일"
    echo "file = none#$(stat -c %s "$file")#$(md5sum <"$file" | cut -d' ' -f1)"
  done
} >"$work/many.txt"
$runner "$tvdb" build "$(p "$work/many.txt")" -o "$(p "$work/many.ini")" || fail "tvdb build (many)"
scan 2 "threads out of range" -- --full --threads 0 --path "$(p "$many")" --db "$(p "$work/many.ini")"
grep -q -- '--threads needs a number from 1 to 16' "$work/err" || fail "message: $(cat "$work/err")"
scan 1 "many candidates, one thread" -- --full --quiet --threads 1 --path "$(p "$many")" --db "$(p "$work/many.ini")"
cp "$work/out" "$work/one"
want=$(find "$many" -name '*.bin' | sort | awk 'NR % 9 == 1' | wc -l)
[ "$(grep -c "^Known-" "$work/one")" = "$want" ] || fail "one thread: $(wc -l <"$work/one") lines, wanted $want"
for threads in "" "--threads 3"; do
  # shellcheck disable=SC2086 # the option is two words or none
  scan 1 "many candidates ${threads:-default}" -- --full --quiet $threads --path "$(p "$many")" --db "$(p "$work/many.ini")"
  cmp -s "$work/out" "$work/one" || fail "${threads:-default threads} differ from one thread: $(diff "$work/one" "$work/out" | head -5)"
done

# Without --path the full scan starts where the stored options say.
reg_main add /v ScanPath /d 1 /f
reg_main add /v ScanLocation /d "$(p "$fixture/tree")" /f
scan 1 "full scan at the stored location" -- --full --quiet --db "$db"
grep -q 'MD5$' "$work/out" || fail "stored ScanLocation not used: $(cat "$work/out")"
reg_main delete /v ScanPath /f
reg_main delete /v ScanLocation /f

# The database beside the program is the default.
mkdir -p "$work/bin"
cp "$tvscan" "$work/bin/tvscan.exe"
cp "$work/torvane.ini" "$work/bin/torvane.ini"
$runner "$work/bin/tvscan.exe" --quiet >"$work/out" 2>"$work/err"
[ $? = 1 ] && [ "$(wc -l <"$work/out")" = 2 ] || fail "default database: $(cat "$work/err")"

# A history file that is not a database is moved aside; the scan goes on and
# is recorded in a new one.
hdb=$work/history.db
printf 'not a database, just bytes%.0s' {1..200} >"$hdb"
scan 1 "scan with a damaged history" -- --quiet --db "$db" --history-db "$(p "$hdb")"
[ "$(wc -l <"$work/out")" = 2 ] || fail "damaged history changed the scan: $(cat "$work/out")"
grep -q 'history: .*moved aside to .*history.db.damaged-' "$work/err" || fail "no note of the move: $(cat "$work/err")"
ls "$work"/history.db.damaged-* >/dev/null 2>&1 || fail "damaged history not kept aside: $(ls "$work")"
scan 0 "history after the damaged one" -- --history --history-db "$(p "$hdb")"
[ "$(grep -c "${tab}tvscan.exe${tab}finding${tab}시험악성${tab}" "$work/out")" = 2 ] ||
  fail "new history lacks the findings: $(cat "$work/out")"

# A history another process keeps locked: every event is lost with a note,
# the scan itself is unchanged.
ldb=$work/locked.db
$runner "$history_writer" append "$(p "$ldb")" setup 1 || fail "history writer"
$runner "$history_writer" hold "$(p "$ldb")" "$(p "$work/ready")" "$(p "$work/release")" &
holder=$!
for _ in $(seq 300); do [ -e "$work/ready" ] && break; sleep 0.1; done
[ -e "$work/ready" ] || fail "the lock holder did not start"
scan 1 "scan with a locked history" -- --quiet --db "$db" --history-db "$(p "$ldb")"
[ "$(wc -l <"$work/out")" = 2 ] || fail "locked history changed the scan: $(cat "$work/out")"
[ "$(grep -c 'history: event not recorded: .*database is locked' "$work/err")" = 4 ] ||
  fail "not one note per lost event (start, 2 findings, end): $(cat "$work/err")"
touch "$work/release"
wait "$holder" || fail "the lock holder failed"

# --remedy removes what was found, and the history tells the scan, its
# findings and each row's outcome, newest first; a second scan finds nothing.
hdb=$work/remedy-history.db
scan 1 "remedy" -- --full --quiet --remedy --path "$(p "$fixture/tree")" --db "$db" --history-db "$(p "$hdb")"
grep -q '악성코드 치료를 완료 하였습니다.$' "$work/err" || fail "remedy message: $(cat "$work/err")"
[ ! -e "$fixture/evil.txt" ] && [ ! -e "$fixture/악성 폴더" ] && [ ! -e "$fixture/tree/sub/eicar.com" ] ||
  fail "remedy left files: $(find "$fixture")"
scan 0 "after the remedy" -- --full --quiet --path "$(p "$fixture/tree")" --db "$db" --history-db "$(p "$hdb")"
[ ! -s "$work/out" ] || fail "clean scan printed findings: $(cat "$work/out")"
grep -q '악성코드가 발견되지 않았습니다.' "$work/err" || fail "clean summary: $(cat "$work/err")"

scan 0 "history" -- --history --history-db "$(p "$hdb")"
cp "$work/out" "$work/lines"
cut -f2- "$work/lines" | sed 's/[0-9]* files examined/N files examined/' >"$work/events"
top=$(p "$fixture/tree")
{
  # The remedy works from the newest finding down.
  printf 'tvscan.exe\tremedy\t%s\t%s\tremoved\n' \
    시험악성 "$(p "$fixture/evil.txt")" 시험악성 "$(p "$fixture/악성 폴더")" EICAR-Test-File "$(p "$fixture/tree/sub/eicar.com")"
  printf 'tvscan.exe\tscan-end\tfull\t%s\tcompleted: 3 found, N files examined\n' "$top"
  printf 'tvscan.exe\tfinding\t%s\t%s\tfound: %s\n' \
    EICAR-Test-File "$(p "$fixture/tree/sub/eicar.com")" "테스트 파일, MD5" \
    시험악성 "$(p "$fixture/악성 폴더")" "트로이, 폴더" 시험악성 "$(p "$fixture/evil.txt")" "트로이, 파일"
  printf 'tvscan.exe\tscan-start\tfull\t%s\tstarted\n' "$top"
} >"$work/want"
# The clean scan after the remedy comes first (newest).
sed -n '1,2p' "$work/events" | cut -f2 | tr '\n' ' ' | grep -qx 'scan-end scan-start ' ||
  fail "newest events are not the clean scan: $(head -2 "$work/events")"
tail -n +3 "$work/events" | diff - "$work/want" >"$work/diff" || fail "history lines: $(cat "$work/diff")"
cut -f1 "$work/lines" | grep -qvE '^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}$' &&
  fail "time not as YYYY-MM-DD HH:MM:SS: $(cut -f1 "$work/lines")"

scan 0 "history as CSV" -- --history --csv "$(p "$work/history.csv")" --history-db "$(p "$hdb")"
[ ! -s "$work/out" ] || fail "--csv also printed lines: $(cat "$work/out")"
head -c 3 "$work/history.csv" | od -An -tx1 | grep -q 'ef bb bf' || fail "CSV without a byte-order mark"
head -1 "$work/history.csv" | grep -q $'time,program,event,name,location,outcome\r$' || fail "CSV header: $(head -1 "$work/history.csv")"
[ "$(wc -l <"$work/history.csv")" = $(($(wc -l <"$work/lines") + 1)) ] || fail "CSV rows: $(cat "$work/history.csv")"
grep -q '^[-0-9: ]*,tvscan.exe,finding,시험악성,.*evil.txt,"found: 트로이, 파일"'$'\r$' "$work/history.csv" ||
  fail "CSV finding row: $(cat "$work/history.csv")"
python3 - "$work/history.csv" "$work/lines" <<'PY' || fail "CSV does not read back as the lines"
import csv, sys
rows = list(csv.reader(open(sys.argv[1], encoding="utf-8-sig", newline="")))
lines = [l.split("\t") for l in open(sys.argv[2], encoding="utf-8").read().splitlines()]
sys.exit(0 if rows[0] == ["time", "program", "event", "name", "location", "outcome"] and rows[1:] == lines else 1)
PY

# A finding the remedy cannot remove is named with the reason and the exit
# code says so; it is never reported as removed. Wine shows a read-only file
# as one (a file that only an administrator may delete needs a real Windows).
mkdir -p "$fixture/locked"
printf 'bad' >"$fixture/evil.txt"
printf 'X5O!P%%@AP[4\\PZX54(P^)7CC)7}$EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*' >"$fixture/locked/eicar.com"
chmod a-w "$fixture/evil.txt" "$fixture/locked/eicar.com"
scan 3 "remedy refused" -- --full --quiet --remedy --path "$(p "$fixture/locked")" --db "$db"
grep -qF "not removed: $(p "$fixture/evil.txt") (the file is read-only)" "$work/err" ||
  fail "refused file line: $(cat "$work/err")"
grep -qF "not removed: $(p "$fixture/locked/eicar.com") (the file is read-only)" "$work/err" ||
  fail "refused digest line: $(cat "$work/err")"
grep -q '치료하지 못한 항목 : 2 개' "$work/err" || fail "refused count: $(cat "$work/err")"
[ -e "$fixture/evil.txt" ] && [ -e "$fixture/locked/eicar.com" ] || fail "read-only files are gone"
chmod u+w "$fixture/evil.txt" "$fixture/locked/eicar.com"

# Ctrl+C pressed on the console as the first finding is printed, while the
# full scan reads a 2 GB file (sparse) whose name and size a digest
# definition names: the read and the scan stop, and tvscan ends as after any
# scan, with the finding printed, counted and in the history, and the
# scan's end recorded as stopped.
stop=$work/stop
mkdir -p "$stop/tree"
printf 'bad' >"$stop/bad.txt"
truncate -s 2000000000 "$stop/tree/big.bin"
cat >"$work/stop.txt" <<SRC
version = 1
info = stop : 2026
definition = 시험악성 | 트로이
file = $(p "$stop/bad.txt")#3#파일
digest = 큰파일 | 시험
file = big.bin#2000000000#0123456789abcdef0123456789abcdef
SRC
$runner "$tvdb" build "$(p "$work/stop.txt")" -o "$(p "$work/stop.ini")" >/dev/null || fail "tvdb build (stop)"
hdb=$work/stop-history.db
$runner "$ctrl_c" "$tvscan" --full --quiet --path "$(p "$stop/tree")" --db "$(p "$work/stop.ini")" \
  --history-db "$(p "$hdb")" >"$work/out" 2>"$work/err"
got=$?
[ "$got" = 1 ] || fail "Ctrl+C: exit $got, wanted 1 ($(cat "$work/err"))"
grep -q 'Ctrl+C sent' "$work/err" || fail "Ctrl+C was not sent: $(cat "$work/err")"
[ "$(cat "$work/out")" = "시험악성${tab}$(p "$stop/bad.txt")${tab}트로이${tab}파일" ] ||
  fail "Ctrl+C: findings: $(cat "$work/out")"
grep -q '검사결과 : 1 개의 악성코드가 발견 되었습니다.' "$work/err" || fail "Ctrl+C: summary: $(cat "$work/err")"
scan 0 "history after Ctrl+C" -- --history --history-db "$(p "$hdb")"
cut -f2- "$work/out" | sed 's/[0-9]* files examined/N files examined/' >"$work/events"
{
  printf 'tvscan.exe\tscan-end\tfull\t%s\tstopped: 1 found, N files examined\n' "$(p "$stop/tree")"
  printf 'tvscan.exe\tfinding\t시험악성\t%s\tfound: 트로이, 파일\n' "$(p "$stop/bad.txt")"
  printf 'tvscan.exe\tscan-start\tfull\t%s\tstarted\n' "$(p "$stop/tree")"
} >"$work/want"
diff "$work/events" "$work/want" >"$work/diff" || fail "history after Ctrl+C: $(cat "$work/diff")"

echo "tvscan e2e: $failures failure(s)"
[ "$failures" = 0 ]
