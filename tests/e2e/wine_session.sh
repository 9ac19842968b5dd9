# Sourced by the end-to-end scripts that start one Windows program after
# another under Wine. Between two programs the prefix's wineserver ends, and a
# program started just as it ends loses its connection ("wine client error:0:
# recvmsg"). One Wine process that lives as long as the script keeps the
# server up: a Windows tvdb reading its source from a pipe that only a
# `sleep` of ours writes to (so no program of the script, nor a Wine service
# it starts, holds the pipe open after the script ends it).
# Needs $runner (empty for a native build), $tvdb (a tvdb of the same build),
# $work and p().

start_wine_session() {
  [ -n "$runner" ] || return 0
  mkfifo "$work/session"
  $runner "$tvdb" build - -o "$(p "$work/session.ini")" <"$work/session" >/dev/null 2>&1 &
  session_pid=$!
  sleep 86400 >"$work/session" &
  session_writer=$!
}

# The pipe's end ends that tvdb; the script waits for it.
end_wine_session() {
  [ -n "${session_pid:-}" ] || return 0
  kill "$session_writer" 2>/dev/null
  wait "$session_pid" 2>/dev/null
  session_pid=
}
