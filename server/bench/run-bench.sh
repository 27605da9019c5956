#!/usr/bin/env bash
# Throughput of lexora-server's result pages with wrk (2 threads, 50 connections,
# keep-alive, 127.0.0.1), beside nginx serving the same page as a static file on
# the same machine: an English result page, a Chinese one, and a not-found page with
# spelling suggestions (warm: one misspelling, answered from the cache; cold: a new
# misspelling on every request). Requests offer the compression a browser offers
# ("gzip, deflate, br"), and nginx sends each page compressed as the service does
# (the online probe, like the program, asks for none). Ends with the server's
# resident memory. A measurement, not a test: it prints figures and fails only if
# something cannot run. Installs nginx when it is missing (root, Debian).
#
# LEXORA_BENCH_BASELINE=PROGRAM adds a second lexora-server (another build, with its own
# data/ beside it) measured in the same run: every round runs each target on the server
# under test, the baseline and nginx in turn, and the end prints the median of the rounds
# (requests/s, p50, p99) and the ratios to nginx. LEXORA_BENCH_ROUNDS sets the rounds
# (default 1; 2 or more with a baseline).
#
#   [LEXORA_BENCH_PORT=N] [LEXORA_BENCH_BASELINE=PROGRAM] [LEXORA_BENCH_ROUNDS=N] \
#     bash server/bench/run-bench.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/../.."

build=${1:-${LEXORA_BUILD_DIR:-build}}
seconds=${2:-10}
# Other ports when these are taken: LEXORA_BENCH_PORT=N uses N, N + 1 and N + 2.
server_port=${LEXORA_BENCH_PORT:-18390}
nginx_port=$((server_port + 1))
baseline_port=$((server_port + 2))
baseline=${LEXORA_BENCH_BASELINE:-}
rounds=${LEXORA_BENCH_ROUNDS:-$([[ -n $baseline ]] && echo 2 || echo 1)}
browser_encodings='Accept-Encoding: gzip, deflate, br'
server="$build/server/lexora-server"
[[ -x $server ]] || { echo "build lexora-server first: cmake --build $build --target lexora-server" >&2; exit 1; }
command -v wrk >/dev/null || { echo "wrk is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
if ! command -v nginx >/dev/null && [[ ! -x /usr/sbin/nginx ]]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends nginx >/dev/null
fi

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/release" "$work/www" "$work/nginx/logs"
# wrk's 50 connections all come from 127.0.0.1: more than one address may hold by default.
"$server" --port "$server_port" --release "$work/release" --database "$work/reports.sqlite3" \
  --connections-per-address 1000 >"$work/server.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do curl -fs "http://127.0.0.1:$server_port/" >/dev/null && break; sleep 0.1; done
if [[ -n $baseline ]]; then
  [[ -x $baseline ]] || { echo "no such program: $baseline" >&2; exit 1; }
  mkdir -p "$work/baseline-release"
  "$baseline" --port "$baseline_port" --release "$work/baseline-release" --database "$work/baseline.sqlite3" \
    --connections-per-address 1000 >"$work/baseline.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do curl -fs "http://127.0.0.1:$baseline_port/" >/dev/null && break; sleep 0.1; done
fi

# The same pages as static files for nginx, beside their compressed form as the
# service sends it, which nginx serves to clients that take it (gzip_static).
static_page() {
  local url="http://127.0.0.1:$server_port/cs/search.asp?w=$2&hs=BENCH&v=0.9.916" encoding
  curl -fs "$url" >"$work/www/$1.html"
  curl -fs -H "$browser_encodings" -D "$work/headers" "$url" >"$work/compressed"
  encoding=$(tr -d '\r' <"$work/headers" | awk -F': ' 'tolower($1) == "content-encoding" {print $2}')
  echo "the service sends $1.html as ${encoding:-it is}"
  [[ $encoding == gzip ]] && mv "$work/compressed" "$work/www/$1.html.gz"
  return 0
}
zh='%E8%8B%B9%E6%9E%9C'  # 苹果
static_page apple apple
static_page zh "$zh"
static_page recieve recieve
curl -fs "http://127.0.0.1:$server_port/" >"$work/www/home.html"  # the online probe's page
cat >"$work/nginx/nginx.conf" <<CONF
worker_processes auto;
daemon off;
error_log $work/nginx/logs/error.log;
pid $work/nginx/nginx.pid;
events { worker_connections 1024; }
http {
  access_log off;
  keepalive_requests 100000;
  default_type text/html;
  gzip_static on;
  server {
    listen 127.0.0.1:$nginx_port;
    root $work/www;
  }
}
CONF
/usr/sbin/nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" &
pids+=($!)
for _ in $(seq 50); do curl -fs "http://127.0.0.1:$nginx_port/apple.html" >/dev/null && break; sleep 0.1; done

# Rotates through words, inflections and unknown words, as many clients would.
cat >"$work/words.lua" <<'LUA'
local words = {"apple", "went", "dictionary", "children", "happy", "qzxvbnm", "studies", "learn", "ice%20cream", "run"}
local i = 0
request = function()
  i = i + 1
  return wrk.format("GET", "/cs/search.asp?w=" .. words[i % #words + 1] .. "&hs=BENCH&v=0.9.916")
end
LUA

# A misspelling never asked before on every request: each one reaches Hunspell.
cat >"$work/cold.lua" <<'LUA'
local i = 0
request = function()
  i = i + 1
  local n, tail = i, ""
  while n > 0 do tail = tail .. string.char(97 + n % 26); n = math.floor(n / 26) end
  return wrk.format("GET", "/cs/search.asp?w=recieve" .. tail .. "&hs=BENCH&v=0.9.916")
end
LUA

# One wrk run: "requests/s p50 p99" (latencies in ms).
measure() {
  wrk -t2 -c50 -d"${seconds}s" --latency "$@" | awk '
    function ms(v) { if (v ~ /us$/) return v / 1000; if (v ~ /ms$/) return v + 0; if (v ~ /s$/) return v * 1000; return v }
    /^ +50%/ { p50 = ms($2) } /^ +99%/ { p99 = ms($2) } /Requests\/sec/ { rate = $2 }
    END { printf "%s %.2f %.2f\n", rate, p50, p99 }'
}

results="$work/results"  # target|server|round|requests/s|p50|p99
: >"$results"
# label | wrk options and URL path for the servers | @nginx | URL path and wrk options for nginx
targets=(
  "online probe (home page, no encoding asked)|/?&4711|@nginx|/home.html"
  "result page (apple)|-H|$browser_encodings|/cs/search.asp?w=apple&hs=BENCH&v=0.9.916|@nginx|/apple.html|-H|$browser_encodings"
  "result pages (10 words, mixed; ÷ nginx's apple page)|-H|$browser_encodings|-s|$work/words.lua|/|@nginx|/apple.html|-H|$browser_encodings"
  "Chinese result page (苹果)|-H|$browser_encodings|/cs/search.asp?w=$zh&hs=BENCH&v=0.9.916|@nginx|/zh.html|-H|$browser_encodings"
)
# Splits one target into its label, the server's wrk arguments (URL path last) and nginx's.
run_target() {
  local round=$1 line=$2 label rest server_args=() nginx_args=() part in_nginx=0
  IFS='|' read -r -a rest <<<"$line"
  label=${rest[0]}
  for part in "${rest[@]:1}"; do
    if [[ $part == @nginx ]]; then in_nginx=1; continue; fi
    if ((in_nginx)); then nginx_args+=("$part"); else server_args+=("$part"); fi
  done
  local path=${server_args[-1]} options=("${server_args[@]:0:${#server_args[@]}-1}")
  local npath=${nginx_args[0]} noptions=("${nginx_args[@]:1}")
  echo "$label|new|$round|$(measure "${options[@]}" "http://127.0.0.1:$server_port$path")" >>"$results"
  if [[ -n $baseline ]]; then
    echo "$label|baseline|$round|$(measure "${options[@]}" "http://127.0.0.1:$baseline_port$path")" >>"$results"
  fi
  echo "$label|nginx|$round|$(measure "${noptions[@]}" "http://127.0.0.1:$nginx_port$npath")" >>"$results"
  tail -n $([[ -n $baseline ]] && echo 3 || echo 2) "$results" | tr '|' ' ' | sed 's/^/  /'
}

echo "$(nproc) cores, $(uname -r), load $(cut -d' ' -f1-3 /proc/loadavg), wrk -t2 -c50 -d${seconds}s, keep-alive,"\
  "127.0.0.1, '$browser_encodings' where said; $rounds round(s)"
for round in $(seq "$rounds"); do
  echo "round $round (load $(cut -d' ' -f1-3 /proc/loadavg))"
  for target in "${targets[@]}"; do run_target "$round" "$target"; done
done

# Single runs, the server under test only.
run() {
  local label=$1; shift
  printf '%-64s %s (req/s p50 p99 ms)\n' "$label" "$(measure "$@")"
}
run "lexora-server not found, suggestions (recieve, warm)" -H "$browser_encodings" \
  "http://127.0.0.1:$server_port/cs/search.asp?w=recieve&hs=BENCH&v=0.9.916"
run "nginx, the recieve page as a static file" -H "$browser_encodings" "http://127.0.0.1:$nginx_port/recieve.html"
run "lexora-server not found, suggestions (cold)" -H "$browser_encodings" -s "$work/cold.lua" \
  "http://127.0.0.1:$server_port"
run "lexora-server result page (apple), no compression asked" \
  "http://127.0.0.1:$server_port/cs/search.asp?w=apple&hs=BENCH&v=0.9.916"
echo "lexora-server resident memory after the runs: $(awk '/VmRSS/ {print $2, $3}' "/proc/${pids[0]}/status")"
[[ -n $baseline ]] && echo "baseline resident memory after the runs: $(awk '/VmRSS/ {print $2, $3}' "/proc/${pids[1]}/status")"

echo
echo "Medians over $rounds round(s): requests/s, p50 / p99 ms, and ÷ nginx in the same run"
python3 - "$results" <<'PY'
import statistics, sys
rows = [line.rstrip("\n").split("|") for line in open(sys.argv[1]) if line.strip()]
data = {}
for label, server, _round, figures in rows:
    rate, p50, p99 = (float(x) for x in figures.split())
    data.setdefault(label, {}).setdefault(server, []).append((rate, p50, p99))
for label, servers in data.items():
    print(label)
    nginx = statistics.median(r for r, _, _ in servers["nginx"])
    for server in ("new", "baseline", "nginx"):
        if server not in servers:
            continue
        runs = servers[server]
        rate = statistics.median(r for r, _, _ in runs)
        ratio = "" if server == "nginx" else f"   ÷ nginx {rate / nginx:.2f}"
        per_round = ", ".join(f"{r:,.0f}" for r, _, _ in runs)
        print(f"  {server:9} {rate:>10,.0f} req/s  p50 {statistics.median(p for _, p, _ in runs):6.2f}"
              f"  p99 {statistics.median(p for _, _, p in runs):7.2f} ms{ratio}   (rounds: {per_round})")
PY
