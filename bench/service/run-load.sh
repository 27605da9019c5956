#!/usr/bin/env bash
# The service's load model, measured: simulated desktops (bench/service/DesktopLoad.cpp)
# against one lexora-server with SQLite, one with PostgreSQL, and two on one PostgreSQL
# behind HAProxy (deploy/haproxy.cfg), in one run, at rising numbers of desktops, the
# three targets in turn at each. Loopback only; every run is bounded in time. Prints one
# line per run and the rows each database received. A measurement, not a test.
#
#   bash bench/service/run-load.sh [BUILD_DIR] [SECONDS_PER_RUN] [DESKTOPS...]
#
# Needs the built lexora-server, PostgreSQL and HAProxy (scripts/install-deps.sh). Run
# as root, the PostgreSQL cluster runs as the user "postgres".
set -euo pipefail
cd "$(dirname "$0")/../.."

build=${1:-${LEXORA_BUILD_DIR:-build}}
seconds=${2:-10}
shift $(( $# >= 2 ? 2 : $# ))
levels=("$@")
((${#levels[@]})) || levels=(10000 30000 60000 90000)
server="$build/server/lexora-server"
[[ -x $server ]] || { echo "build lexora-server first: cmake --build $build --target lexora-server" >&2; exit 1; }
pgbin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)
[[ -x $pgbin/initdb ]] || { echo "PostgreSQL is missing (scripts/install-deps.sh)" >&2; exit 1; }
command -v haproxy >/dev/null || { echo "HAProxy is missing (scripts/install-deps.sh)" >&2; exit 1; }

mkdir -p "$build/bench-service"
load="$build/bench-service/desktop-load"
c++ -O2 -std=c++20 -o "$load" bench/service/DesktopLoad.cpp

work=$(mktemp -d)
chmod 755 "$work"
pids=()
as_owner() { if ((EUID == 0)); then runuser -u postgres -- "$@"; else "$@"; fi; }
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  [[ -f $work/pg/postmaster.pid ]] && as_owner "$pgbin/pg_ctl" -D "$work/pg" -m fast -w stop >/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

# PostgreSQL: a private cluster, default durability (fsync and synchronous commit on).
pg_port=$(free_port)
mkdir -p "$work/pg"
((EUID == 0)) && chown postgres: "$work/pg"
as_owner "$pgbin/initdb" -D "$work/pg" -U lexora --auth=trust -E UTF8 --locale=C.UTF-8 >/dev/null
as_owner "$pgbin/pg_ctl" -D "$work/pg" -l "$work/pg/server.log" -w \
  -o "-c listen_addresses=127.0.0.1 -p $pg_port -k $work/pg -c shared_buffers=128MB" start >/dev/null
for db in single pair; do
  as_owner "$pgbin/psql" -q -h 127.0.0.1 -p "$pg_port" -U lexora -d postgres -c "CREATE DATABASE $db" >/dev/null
done
pg_uri() { echo "postgresql://lexora@127.0.0.1:$pg_port/$1"; }

# Every simulated desktop comes from 127.0.0.1: the per-address limits would count them
# as one client, so the limits are lifted here (the report-heavy runs send far more
# than a machine's dozen an hour, over 50 connections).
limits=(--reports-per-address 100000000 --reports-per-second 1000000 --reports-per-machine 1000000
        --connections-per-address 100000)
start_server() {  # NAME PORT DATABASE [MORE...]
  local name=$1 port=$2 database=$3
  shift 3
  mkdir -p "$work/$name"
  "$server" --port "$port" --release "$work/$name" --database "$database" "${limits[@]}" "$@" \
    >"$work/$name.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do curl -fs "http://127.0.0.1:$port/" >/dev/null && return; sleep 0.1; done
  echo "$name did not start:" >&2; cat "$work/$name.log" >&2; exit 1
}
sqlite_port=$(free_port); pg_single_port=$(free_port)
pair1_port=$(free_port); pair2_port=$(free_port); balancer_port=$(free_port)
start_server sqlite "$sqlite_port" "$work/reports.sqlite3"
start_server postgresql "$pg_single_port" "$(pg_uri single)"
start_server pair1 "$pair1_port" "$(pg_uri pair)" --trusted-proxy 127.0.0.1
start_server pair2 "$pair2_port" "$(pg_uri pair)" --trusted-proxy 127.0.0.1

# HAProxy with the repository's configuration, on this run's ports.
# Its connection limit as this shell's descriptor limit allows.
sed -e "s/^    maxconn [0-9]*/    maxconn $(( $(ulimit -Hn) / 2 - 100 ))/" -e "s/127.0.0.1:8390/127.0.0.1:$balancer_port/" -e "s/127.0.0.1:8391/127.0.0.1:$pair1_port/" \
    -e "s/127.0.0.1:8392/127.0.0.1:$pair2_port/" deploy/haproxy.cfg >"$work/haproxy.cfg"
haproxy -f "$work/haproxy.cfg" -db >"$work/haproxy.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do curl -fs "http://127.0.0.1:$balancer_port/" >/dev/null && break; sleep 0.1; done
curl -fs "http://127.0.0.1:$balancer_port/" >/dev/null || { echo "HAProxy did not start:" >&2; cat "$work/haproxy.log" >&2; exit 1; }

echo "# $(date -u +%FT%TZ), $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg), $seconds s per run"
echo "# model: each desktop probes every 3 s, sends a report every hour (a busy hour) and looks a word up every 5 minutes"
for desktops in "${levels[@]}"; do
  for target in "sqlite:$sqlite_port" "postgresql:$pg_single_port" "2×postgresql+haproxy:$balancer_port"; do
    printf '%-22s ' "${target%%:*}"
    ulimit -n "$(ulimit -Hn)"
    "$load" --port "${target##*:}" --desktops "$desktops" --seconds "$seconds" --connections 50 \
      --words bench/service/words.txt
  done
done

# Reports only, far above the model's rate: what one instance and its database store.
batches_pg() { as_owner "$pgbin/psql" -tA -h 127.0.0.1 -p "$pg_port" -U lexora -d "$1" -c "SELECT count(*) FROM report_batches"; }
for target in "sqlite:$sqlite_port" "postgresql:$pg_single_port"; do
  printf '%-22s ' "${target%%:*} reports"
  "$load" --port "${target##*:}" --desktops 6000 --report-every 2 --lookup-every 1000000000 --seconds "$seconds" \
    --connections 50
done

# A graceful restart under load: one instance of the pair gets SIGTERM after 5 s of a
# 20 s run and is started again on its port; HAProxy sends what it would not take to
# the other. Every error the desktops see is counted.
restart_desktops=${levels[0]}
printf '%-22s ' "restart of one of 2"
ulimit -n "$(ulimit -Hn)"
"$load" --port "$balancer_port" --desktops "$restart_desktops" --seconds 20 --connections 50 \
  --words bench/service/words.txt &
load_pid=$!
sleep 5
kill -TERM "${pids[2]}"; wait "${pids[2]}" || echo "(pair1 exit code $?)"
mv "$work/pair1.log" "$work/pair1-stopped.log"
start_server pair1 "$pair1_port" "$(pg_uri pair)" --trusted-proxy 127.0.0.1
pids[2]=${pids[-1]}; unset 'pids[-1]'
wait "$load_pid"
grep -h "reports:" "$work/pair1-stopped.log" | head -1 | sed 's/^/# the stopped instance: /'

sleep 1  # the last batches
count_pg() { as_owner "$pgbin/psql" -tA -h 127.0.0.1 -p "$pg_port" -U lexora -d "$1" -c "SELECT count(*) FROM usage_reports"; }
echo "# batches: sqlite $(python3 -c "import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute('select count(*) from report_batches').fetchone()[0])" "$work/reports.sqlite3")," \
     "postgresql $(batches_pg single), pair $(batches_pg pair)"
echo "# rows: sqlite $(python3 -c "import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute('select count(*) from usage_reports').fetchone()[0])" "$work/reports.sqlite3")," \
     "postgresql $(count_pg single), pair $(count_pg pair)"
for target in "sqlite:$sqlite_port" "postgresql:$pg_single_port" "pair1:$pair1_port" "pair2:$pair2_port"; do
  echo "# ${target%%:*}: $(curl -fs "http://127.0.0.1:${target##*:}/cs/status" | tr '\n' ',' )"
done
