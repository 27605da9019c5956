#!/usr/bin/env bash
# Runs a command on a private virtual desktop: Xvfb, the openbox window manager and
# a trayer system tray, all ended with the command. Exit status is the command's.
set -u

display_number=$(( 50 + RANDOM % 400 ))
while [ -e "/tmp/.X${display_number}-lock" ]; do display_number=$((display_number + 1)); done
export DISPLAY=":${display_number}"

Xvfb "$DISPLAY" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
cleanup() { kill "$tray" "$wm" 2>/dev/null; kill "$xvfb" 2>/dev/null; wait 2>/dev/null; }
trap cleanup EXIT
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X${display_number}" ] && break; sleep 0.05; done

openbox >/dev/null 2>&1 &
wm=$!
trayer --edge bottom --align right --widthtype pixel --width 120 --heighttype pixel --height 24 >/dev/null 2>&1 &
tray=$!
sleep 0.5

export QTWEBENGINE_DISABLE_SANDBOX=1
export QT_QPA_PLATFORM=xcb
# A process group of its own, so that browser-engine helpers left behind by a crash
# are ended too and do not hold the test runner's output open.
setsid "$@" &
command_pid=$!
wait "$command_pid"
status=$?
kill -- -"$command_pid" 2>/dev/null
exit "$status"
