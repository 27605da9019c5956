#!/usr/bin/env bash
# Fresh Debian 12 machine to a running reference web service on http://127.0.0.1:8390/.
# Arguments go to lexora-server (see `lexora-server --help`).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build=${LEXORA_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target lexora-server lexora_server_data
exec "$build/server/lexora-server" "$@"
