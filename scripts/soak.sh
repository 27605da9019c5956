#!/usr/bin/env bash
# Crash-safety soak (not part of CI's default run): every writer of the program's
# files is killed with SIGKILL at random instants, KILLS times (default 1000) per
# scenario, and the files are read back after each kill. Prints the counts; exits 1
# when a file no longer loaded or an acknowledged write was lost.
#   scripts/soak.sh [KILLS] [SCENARIO...]     scenarios: build/tests/soak/lexora-soak list
set -euo pipefail
cd "$(dirname "$0")/.."

kills=${1:-1000}
shift || true
build=${LEXORA_BUILD_DIR:-build}

[[ -f $build/CMakeCache.txt ]] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target lexora-soak --parallel "$(nproc)" >/dev/null
soak="$build/tests/soak/lexora-soak"

scenarios=("$@")
((${#scenarios[@]})) || mapfile -t scenarios < <("$soak" list)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for scenario in "${scenarios[@]}"; do
  "$soak" run "$scenario" "$kills" "$work/$scenario" || status=1
done
exit $status
