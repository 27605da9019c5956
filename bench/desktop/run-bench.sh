#!/usr/bin/env bash
# Desktop benchmark: lexoradict beside a bare Qt WebEngine window that loads the
# same main page from the same lexora-server, alternating, on a private virtual
# desktop (Xvfb, openbox, trayer). Prints medians and ratios: start -> window
# mapped and -> main page painted, look-up Enter -> result painted, PSS of the
# process tree shown and hidden, idle CPU shown (a minute from 3 s and one from
# 15 s after the page) and hidden (after the hide's own work), event-loop lag
# while the service answers, refuses and never answers. A measurement, not a test.
#
#   bash bench/desktop/run-bench.sh [BUILD_DIR] [RUNS] [IDLE_SECONDS] [--anywhere]
#
# --anywhere measures only the look-ups from anywhere, with scan mode on: the
# hotkey -> the pop-up's page painted, `lexoradict WORD` -> painted in the running
# instance (7 words a run each), PSS with the pop-up shown, idle CPU.
#
# Builds what it needs in BUILD_DIR (default build) with -DLEXORA_BUILD_BENCH=ON.
# About (5 runs, 60 s): 25 minutes.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=${1:-${LEXORA_BUILD_DIR:-build}}
runs=${2:-5}
idle=${3:-60}
extra=("${@:4}")

for tool in Xvfb openbox trayer xdotool xclip python3; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done
cmake -S . -B "$build" -G Ninja -DLEXORA_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target lexoradict lexora-bench-bare-window lexora-bench-pixel-watch lexora-server \
  lexora_server_data >/dev/null

exec bash tests/gui/with-desktop.sh python3 -u bench/desktop/measure.py \
  --program "$build/src/app/lexoradict" \
  --bare "$build/bench/desktop/lexora-bench-bare-window" \
  --watch "$build/bench/desktop/lexora-bench-pixel-watch" \
  --server "$build/server/lexora-server" \
  --data "$build/server/data" \
  --runs "$runs" --idle-seconds "$idle" "${extra[@]}"
