#!/usr/bin/env bash
# Throughput of lexora-server's result pages with wrk (2 threads, 50 connections,
# keep-alive, 127.0.0.1), beside nginx serving the same page as a static file on
# the same machine: an English result page, a Chinese one, and a not-found page with
# spelling suggestions (warm: one misspelling, answered from the cache; cold: a new
# misspelling on every request). Ends with the server's resident memory. A measurement, not a test: it prints figures and fails only if
# something cannot run. Installs nginx when it is missing (root, Debian).
#
#   [LEXORA_BENCH_PORT=N] bash server/bench/run-bench.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/../.."

build=${1:-${LEXORA_BUILD_DIR:-build}}
seconds=${2:-10}
# Other ports when these are taken: LEXORA_BENCH_PORT=N uses N and N + 1.
server_port=${LEXORA_BENCH_PORT:-18390}
nginx_port=$((server_port + 1))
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

# The same pages as static files for nginx.
zh='%E8%8B%B9%E6%9E%9C'  # 苹果
curl -fs "http://127.0.0.1:$server_port/cs/search.asp?w=apple&hs=BENCH&v=0.9.916" >"$work/www/apple.html"
curl -fs "http://127.0.0.1:$server_port/cs/search.asp?w=$zh&hs=BENCH&v=0.9.916" >"$work/www/zh.html"
curl -fs "http://127.0.0.1:$server_port/cs/search.asp?w=recieve&hs=BENCH&v=0.9.916" >"$work/www/recieve.html"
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

run() {
  local label=$1; shift
  local rate
  rate=$(wrk -t2 -c50 -d"${seconds}s" "$@" | awk '/Requests\/sec/ {print $2}')
  printf '%-52s %10s req/s\n' "$label" "$rate"
}

echo "$(nproc) cores, $(uname -r), wrk -t2 -c50 -d${seconds}s, keep-alive, 127.0.0.1"
run "lexora-server result page (apple)" "http://127.0.0.1:$server_port/cs/search.asp?w=apple&hs=BENCH&v=0.9.916"
run "lexora-server result pages (10 words, mixed)" -s "$work/words.lua" "http://127.0.0.1:$server_port"
run "lexora-server home page (the online probe)" "http://127.0.0.1:$server_port/?&4711"
run "nginx, the apple result page as a static file" "http://127.0.0.1:$nginx_port/apple.html"
run "lexora-server Chinese result page (苹果)" "http://127.0.0.1:$server_port/cs/search.asp?w=$zh&hs=BENCH&v=0.9.916"
run "nginx, the 苹果 result page as a static file" "http://127.0.0.1:$nginx_port/zh.html"
run "lexora-server not found, suggestions (recieve, warm)" "http://127.0.0.1:$server_port/cs/search.asp?w=recieve&hs=BENCH&v=0.9.916"
run "nginx, the recieve page as a static file" "http://127.0.0.1:$nginx_port/recieve.html"
run "lexora-server not found, suggestions (cold)" -s "$work/cold.lua" "http://127.0.0.1:$server_port"
echo "lexora-server resident memory after the runs: $(awk '/VmRSS/ {print $2, $3}' "/proc/${pids[0]}/status")"
