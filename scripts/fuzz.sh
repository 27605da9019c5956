#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan) in build-fuzz and runs each
# for SECONDS (default 60), one after another:
#   scripts/fuzz.sh [SECONDS] [TARGET...]      e.g. scripts/fuzz.sh 600 reg_file
# Inputs found along the way go to build-fuzz/fuzz-corpus/<target>; a failing input
# to build-fuzz/fuzz-findings/<target>/. Keep every failing input, once fixed, in
# tests/fuzz/<target>/corpus/ as a regression case.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
build=${LEXORA_FUZZ_BUILD_DIR:-build-fuzz}

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DLEXORA_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target lexora_fuzzers --parallel "$(nproc)"

targets=("$@")
if ((${#targets[@]} == 0)); then
  for folder in tests/fuzz/*/corpus; do
    targets+=("$(basename "$(dirname "$folder")")")
  done
fi

failed=()
for target in "${targets[@]}"; do
  corpus="$build/fuzz-corpus/$target"
  findings="$build/fuzz-findings/$target"
  mkdir -p "$corpus" "$findings"
  echo "== $target: ${seconds}s"
  if ! "$build/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "tests/fuzz/$target/corpus" \
      2> "$build/fuzz-findings/$target.log"; then
    failed+=("$target")
    grep -E "ERROR|runtime error|property failed|Test unit written" "$build/fuzz-findings/$target.log" || true
  fi
  grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$build/fuzz-findings/$target.log" || true
done

if ((${#failed[@]})); then
  echo "failing targets: ${failed[*]} (inputs in $build/fuzz-findings/)"
  exit 1
fi
echo "all targets ran ${seconds}s without a finding"
