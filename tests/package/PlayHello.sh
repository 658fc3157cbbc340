#!/bin/sh
# PlayHello.sh COMMAND...: runs the starter program (the command) and plays
# it through xdotool as a player would, in its window of 640 x 400: three
# clicks on its button, a press on its slider three quarters along, then
# Escape. Each press is held over a few frames (a click sent at once goes
# down and up within one frame). The program's output goes to standard
# output; the status is the program's (124 when it had to be stopped).
set -u
timeout 60 "$@" &
program=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Hello, Vex$' | head -n 1)
if [ -z "$window" ]; then
  echo "PlayHello.sh: the window did not appear" >&2
  kill "$program" 2>/dev/null
  wait "$program"
  exit 1
fi
press() {
  xdotool mousemove --window "$window" "$1" "$2" sleep 0.2 mousedown 1 sleep 0.2 mouseup 1 sleep 0.2
}
timeout 30 xdotool windowfocus --sync "$window" sleep 1
press 320 209
press 320 209
press 320 209
press 379 263
xdotool key Escape
wait "$program"
