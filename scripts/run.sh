#!/usr/bin/env bash
# Fresh Debian 12 machine to the running desktop program: dependencies, build, the
# reference service in the background when nothing answers at the program's
# service address (stopped again when the program ends), then lexoradict.
# Arguments are passed to the program ("-bg" starts it hidden in the tray).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build=${LEXORA_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target lexoradict lexora-server lexora_server_data

service_url=${LEXORA_SERVICE_URL:-$(sed -n 's/^LEXORA_SERVICE_URL:STRING=//p' "$build/CMakeCache.txt")}
service_url=${service_url%/}/
server_pid=
if ! curl -fsS --max-time 3 -o /dev/null "$service_url"; then
  hostport=${service_url#*://}
  hostport=${hostport%%/*}
  port=${hostport##*:}
  [[ $port == "$hostport" ]] && port=80
  "$build/server/lexora-server" --port "$port" --data "$build/server/data" &
  server_pid=$!
  trap 'kill "$server_pid" 2>/dev/null || true' EXIT
  for _ in $(seq 50); do curl -fsS --max-time 1 -o /dev/null "$service_url" && break; sleep 0.2; done
fi

# Chromium, inside the browser views, refuses to run as root with its sandbox on.
[[ $(id -u) == 0 ]] && export QTWEBENGINE_DISABLE_SANDBOX=1
export LEXORA_SERVICE_URL=$service_url
"$build/src/app/lexoradict" "$@"
