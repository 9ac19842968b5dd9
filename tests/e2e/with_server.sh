#!/bin/bash
# Runs an end-to-end test program against the real product web server
# (server/serve) on 127.0.0.1, with content published for this run:
#   www/       served: the sample content, the update program, a signed
#              check.php (version 2027) naming it
#   variants/  signed files the test copies in: wrong-digest/ (an answer
#              whose update-program digest is wrong), older/ (the same
#              content published as version 2026), fresh-key/ (version 2027
#              signed with the key TORVANE_FRESH_KEY names, when it is set)
# The test finds them through TORVANE_TEST_* variables (host paths).
#
# usage: with_server.sh SOURCE_DIR UPDATE_PROGRAM RUNNER... TEST_PROGRAM
set -eu
source_dir=$1 update_program=$2
shift 2
state=$(mktemp -d)
server_pid=
finish() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
  wait 2>/dev/null || true
  rm -rf "$state"
}
trap finish EXIT

mkdir -p "$state/www"
echo '{}' >"$state/faults.json"
"$source_dir/server/serve" --root "$state/www" --port 0 --port-file "$state/port" \
  --counts "$state/counts.json" --faults "$state/faults.json" &
server_pid=$!
for _ in $(seq 100); do [ -s "$state/port" ] && break; sleep 0.1; done
[ -s "$state/port" ] || { echo "with_server: the server did not start" >&2; exit 2; }
url="http://127.0.0.1:$(cat "$state/port")"

key=$source_dir/server/keys/TEST_ONLY_signing_key.pem
sign=$source_dir/server/sign
"$sign" publish "$key" --out "$state/www" --source "$source_dir/server/www" --version 2027 \
  --program "$update_program" --name torvane_update.exe --base-url "$url"
# An answer that names the same program with another program's digest.
mkdir -p "$state/variants/wrong-digest"
"$sign" publish "$key" --out "$state/variants/wrong-digest" --source "$source_dir/server/www" --version 2027 \
  --program "$source_dir/server/www/index.html" --name torvane_update.exe --base-url "$url"
rm -f "$state/variants/wrong-digest/update/torvane_update.exe"
# An older publication of everything, as someone replaying it would serve it.
"$sign" publish "$key" --out "$state/variants/older" --source "$source_dir/server/www" --version 2026 \
  --program "$update_program" --name torvane_update.exe --base-url "$url"
if [ -n "${TORVANE_FRESH_KEY:-}" ]; then
  "$sign" publish "$TORVANE_FRESH_KEY" --out "$state/variants/fresh-key" --source "$source_dir/server/www" \
    --version 2027 --program "$update_program" --name torvane_update.exe --base-url "$url"
fi

# A port nothing listens on: a server that is down.
dead=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()')

export TORVANE_TEST_SERVER=$url TORVANE_TEST_DEAD_SERVER=http://127.0.0.1:$dead
export TORVANE_TEST_WWW=$state/www TORVANE_TEST_VARIANTS=$state/variants
export TORVANE_TEST_FAULTS=$state/faults.json TORVANE_TEST_COUNTS=$state/counts.json
export TORVANE_TEST_SIGN="$sign" TORVANE_TEST_KEY=$key
"$@"
