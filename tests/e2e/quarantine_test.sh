#!/bin/bash
# The quarantine end to end under Wine, with tvscan.exe and tvdb.exe:
# --remedy moves a file, a folder tree, a registry value and a key tree into
# the quarantine; --list-quarantine, --restore and --delete-quarantined; a
# protected system program survives a full scan's remedy; and the kill test:
# the remedy is stopped at every step of its work in turn (as when killed),
# and after the next start every item is either where it was, whole, or in
# the quarantine, and what is in the quarantine comes back whole.
# usage: quarantine_test.sh TVSCAN TVDB   (TVSCAN_RUNNER runs them under Wine)
set -u
tvscan=$1
tvdb=$2
runner=${TVSCAN_RUNNER:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
tab=$'\t'

p() { echo "Z:${1//\//\\}"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
tv() { $runner "$tvscan" "$@" >"$work/out" 2>"$work/err"; }
ids() { tv --list-quarantine; cut -f1 "$work/out"; }
empty_quarantine() { for id in $(ids); do tv --delete-quarantined "$id"; done; }

key='HKCU\Software\TorvaneQuarantineTest'
fixture=$work/fixture
pristine=$work/pristine
mkdir -p "$pristine/악성 폴더/sub/deeper"
head -c 20000 /dev/urandom >"$pristine/evil.exe"
printf 'MZ folder' >"$pristine/악성 폴더/a.dll"
head -c 70000 /dev/urandom >"$pristine/악성 폴더/sub/deeper/b.bin"
: >"$pristine/악성 폴더/sub/empty.txt"
touch -d '2020-01-02 03:04:05' "$pristine/evil.exe" "$pristine/악성 폴더/sub/deeper/b.bin"
printf 'Windows Registry Editor Version 5.00\r\n\r\n[-%s]\r\n\r\n[%s\\Run]\r\n"bad"="evil.exe /x"\r\n"good"="keep"\r\n\r\n[%s\\BadKey]\r\n@=hex:00,01,ff\r\n"n"=dword:0000002a\r\n\r\n[%s\\BadKey\\Sub\\키]\r\n"s"="텍스트"\r\n' \
  "HKEY_CURRENT_USER\\Software\\TorvaneQuarantineTest" "HKEY_CURRENT_USER\\Software\\TorvaneQuarantineTest" \
  "HKEY_CURRENT_USER\\Software\\TorvaneQuarantineTest" "HKEY_CURRENT_USER\\Software\\TorvaneQuarantineTest" \
  >"$work/fixture.reg"

set_up() {
  rm -rf "$fixture"
  cp -a "$pristine" "$fixture"
  $runner reg import "$(p "$work/fixture.reg")" >/dev/null 2>&1
}
registry_text() {  # the keys as "reg export" writes them (UTF-16), as UTF-8
  rm -f "$work/export.reg"
  if ! $runner reg export "$key" "$(p "$work/export.reg")" /y >/dev/null 2>"$work/export.err"; then
    echo "(reg export failed: $(tr -d '\r' <"$work/export.err"))"
    return
  fi
  iconv -f UTF-16 -t UTF-8 "$work/export.reg" 2>/dev/null
}
value_there() { $runner reg query "$key\\Run" /v bad >/dev/null 2>&1; }
key_there() { $runner reg query "$key\\BadKey" >/dev/null 2>&1; }

cat >"$work/db.txt" <<SRC
version = 1
info = test : 2026
definition = 격리시험 | 트로이
file = $(p "$fixture/evil.exe")#default#파일
file = $(p "$fixture/악성 폴더")#default#폴더
reg = HKEY_CURRENT_USER#Software\\TorvaneQuarantineTest\\Run#bad#default#레지값
reg = HKEY_CURRENT_USER#Software\\TorvaneQuarantineTest\\BadKey#-#-#레지키
SRC
$runner "$tvdb" build "$(p "$work/db.txt")" -o "$(p "$work/torvane.ini")" || fail "tvdb build"
db=$(p "$work/torvane.ini")

set_up
want_registry=$(registry_text)
[ -n "$want_registry" ] || fail "the fixture's registry keys were not made"
empty_quarantine

# Everything in its place, exactly as it was; the names of what is not.
check_in_place() {  # WHAT
  cmp -s "$pristine/evil.exe" "$fixture/evil.exe" || fail "$1: evil.exe"
  diff -r "$pristine" "$fixture" >/dev/null || fail "$1: the folder tree differs"
  [ "$(stat -c %Y "$fixture/evil.exe")" = "$(stat -c %Y "$pristine/evil.exe")" ] || fail "$1: evil.exe's time"
  [ "$(stat -c %Y "$fixture/악성 폴더/sub/deeper/b.bin")" = "$(stat -c %Y "$pristine/악성 폴더/sub/deeper/b.bin")" ] ||
    fail "$1: b.bin's time"
  local now
  now=$(registry_text)
  [ "$now" = "$want_registry" ] || fail "$1: the registry differs: $(diff <(echo "$want_registry") <(echo "$now"))"
}

# --remedy: the four items go into the quarantine, newest first in the list.
tv --quick --quiet --remedy --db "$db"
[ -e "$fixture/evil.exe" ] || [ -e "$fixture/악성 폴더" ] || value_there || key_there &&
  fail "remedy left items: $(cat "$work/err")"
tv --list-quarantine
[ "$(wc -l <"$work/out")" = 4 ] || fail "list: $(cat "$work/out")"
grep -Eq "^[0-9]+${tab}[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}${tab}격리시험${tab}$(p "$fixture/evil.exe" | sed 's/\\/\\\\/g')${tab}파일\$" "$work/out" ||
  fail "list line of the file: $(cat "$work/out")"
first_id=$(head -1 "$work/out" | cut -f1)
# The remedy works from the top row, the last found: the file is taken last.
[ "$(cut -f5 "$work/out" | tr '\n' ' ')" = "파일 폴더 레지값 레지키 " ] || fail "not newest first: $(cat "$work/out")"
# Stored transformed: no stored file holds the original's bytes.
qfolder=${QUARANTINE_FOLDER:-}
if [ -n "$qfolder" ]; then
  for f in "$qfolder"/*/data; do
    grep -q 'MZ folder' "$f" && fail "$f holds the original bytes"
  done
  cmp -s <(head -c 64 "$pristine/evil.exe") <(head -c 64 "$(ls "$qfolder"/*/data | head -1)") && fail "stored as it was"
fi

# Restore refuses to overwrite; unknown IDs; restore and delete.
printf 'new' >"$fixture/evil.exe"
file_id=$(grep "${tab}파일\$" "$work/out" | cut -f1)
tv --restore "$file_id"
[ $? = 1 ] || fail "restore over an existing file: exit not 1"
grep -q '이미 있어' "$work/err" || fail "refusal reason: $(cat "$work/err")"
[ "$(cat "$fixture/evil.exe")" = new ] || fail "the existing file was changed"
rm "$fixture/evil.exe"
tv --restore 999999; [ $? = 2 ] || fail "restore of an unknown ID: exit not 2"
tv --delete-quarantined 999999; [ $? = 2 ] || fail "delete of an unknown ID: exit not 2"
for id in $(ids); do tv --restore "$id" || fail "restore $id: $(cat "$work/err")"; done
check_in_place "restored"
[ -z "$(ids)" ] || fail "restored items stay listed"
tv --quick --quiet --remedy --db "$db"
tv --delete-quarantined "$first_id" && [ "$(ids | wc -l)" = 3 ] || fail "delete for good"
empty_quarantine
set_up

# A system library found by its digest at its system path survives the
# remedy: the finding is listed and reported, the file stays as it was.
sys=${WINEPREFIX_DIR:-}/drive_c/windows/system32
if [ -f "$sys/kernel32.dll" ]; then
  md5=$(md5sum "$sys/kernel32.dll" | cut -d' ' -f1)
  size=$(stat -c %s "$sys/kernel32.dll")
  printf 'version = 1\ninfo = t\ndigest = 나쁜정의 | 트로이\nfile = kernel32.dll#%s#%s\n' "$size" "$md5" >"$work/sys.txt"
  $runner "$tvdb" build "$(p "$work/sys.txt")" -o "$(p "$work/sys.ini")"
  tv --full --quiet --remedy --path 'C:\windows\system32' --db "$(p "$work/sys.ini")"
  grep -q '보호된 시스템 항목은 치료하지 않았습니다. : 1 개' "$work/err" || fail "protected: $(cat "$work/err")"
  grep -qi 'system32\\kernel32.dll' "$work/out" || fail "the finding is not listed: $(cat "$work/out")"
  grep -qi 'not removed: .*kernel32.dll' "$work/err" || fail "the finding is not reported as kept"
  [ "$(md5sum <"$sys/kernel32.dll" | cut -d' ' -f1)" = "$md5" ] || fail "the system library was removed"
  [ -z "$(ids)" ] || fail "something was quarantined: $(cat "$work/out")"
else
  fail "no kernel32.dll in the prefix at $sys"
fi

# The kill test.
steps=0
for stop in $(seq 1 200); do
  set_up
  TORVANE_TEST_STOP_AFTER_STEPS=$stop tv --quick --quiet --remedy --db "$db"
  code=$?
  tv --list-quarantine  # the next start finishes or rolls back
  listed=$(cut -f5 "$work/out")
  for kind in 파일 폴더 레지값 레지키; do
    n=$(grep -c "^$kind\$" <<<"$listed")
    case $kind in
      파일) [ -e "$fixture/evil.exe" ]; there=$? ;;
      폴더) [ -e "$fixture/악성 폴더" ]; there=$? ;;
      레지값) value_there; there=$? ;;
      레지키) key_there; there=$? ;;
    esac
    # exit status 0 means "there": exactly one of the two.
    if { [ $there = 0 ] && [ "$n" != 0 ]; } || { [ $there != 0 ] && [ "$n" != 1 ]; }; then
      fail "stopped at step $stop: $kind there=$((1 - there)) listed=$n"
    fi
  done
  for id in $(ids); do tv --restore "$id" || fail "step $stop: restore $id: $(cat "$work/err")"; done
  check_in_place "stopped at step $stop"
  if [ "$code" != 99 ]; then
    steps=$stop
    break
  fi
done
[ "$steps" -gt 20 ] || fail "the remedy ran whole after $steps steps: too few stopping points"
echo "kill test: stopped at each of $((steps - 1)) steps"
$runner reg delete "$key" /f >/dev/null 2>&1

echo "quarantine e2e: $failures failure(s)"
[ "$failures" = 0 ]
