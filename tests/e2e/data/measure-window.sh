#!/bin/bash
# Measures a game's window from outside: once the game has printed a line "ready", prints the
# window's place and size as the X server has them ("geometry X Y WIDTH HEIGHT"), then sends the
# game a termination signal (which reaches it as its window's close). Prints the game's output and
# ends with its exit code; 125 when the line or the window never showed.
#
#   measure-window.sh PROGRAM ARGUMENTS...
set -u
output=$(mktemp)
"$@" > "$output" 2>&1 &
game=$!
# Wait for the line, or for the game to end without it (at most a minute).
for _ in $(seq 600); do
  grep -q '^ready$' "$output" && break
  kill -0 "$game" 2> /dev/null || break
  sleep 0.1
done
window=""
if grep -q '^ready$' "$output"; then
  window=$(timeout 60 xdotool search --sync --onlyvisible --pid "$game" | head -1)
fi
if [ -z "$window" ]; then
  kill -KILL "$game" 2> /dev/null
  cat "$output"
  rm -f "$output"
  exit 125
fi
eval "$(xdotool getwindowgeometry --shell "$window")"
kill -TERM "$game"
wait "$game"
code=$?
cat "$output"
echo "geometry $X $Y $WIDTH $HEIGHT"
rm -f "$output"
exit $code
