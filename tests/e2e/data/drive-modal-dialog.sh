#!/bin/bash
# Drives a game in its window from outside, as a player would: once the game has printed a line
# starting "asking" (it is about to open a dialog), types TEXT and Return into its window, or sends
# the game a termination signal (which reaches it as its window's close). Prints the game's output
# and ends with its exit code; 125 when the window never showed.
#
#   drive-modal-dialog.sh type TEXT|terminate PROGRAM ARGUMENTS...
set -u
what=$1
text=""
if [ "$what" = type ]; then
  text=$2
  shift
fi
shift
output=$(mktemp)
"$@" > "$output" 2>&1 &
game=$!
# Wait for the line, or for the game to end without it (at most a minute).
for _ in $(seq 600); do
  grep -q '^asking' "$output" && break
  kill -0 "$game" 2> /dev/null || break
  sleep 0.1
done
window=$(timeout 60 xdotool search --sync --onlyvisible --pid "$game" | head -1)
if [ -z "$window" ]; then
  kill -KILL "$game" 2> /dev/null
  cat "$output"
  rm -f "$output"
  exit 125
fi
case $what in
  type)
    # Sent to the game's window itself: other programs' windows on the same display may take the
    # keyboard focus at any moment.
    xdotool type --window "$window" --delay 20 "$text"
    xdotool key --window "$window" Return
    ;;
  terminate) kill -TERM "$game" ;;
esac
wait "$game"
code=$?
cat "$output"
rm -f "$output"
exit $code
