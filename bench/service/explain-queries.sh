#!/usr/bin/env bash
# The queries the usage reports are read with, and their plans on a table of a million
# reports over 30 days from 100,000 machines, in both stores. The schema is the one
# lexora-server creates (it is started once on each store to make it).
#
#   bash bench/service/explain-queries.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-${LEXORA_BUILD_DIR:-build}}
server="$build/server/lexora-server"
pgbin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)
work=$(mktemp -d)
chmod 755 "$work"
as_owner() { if ((EUID == 0)); then runuser -u postgres -- "$@"; else "$@"; fi; }
cleanup() {
  [[ -f $work/pg/postmaster.pid ]] && as_owner "$pgbin/pg_ctl" -D "$work/pg" -m fast -w stop >/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
mkdir -p "$work/pg"; ((EUID == 0)) && chown postgres: "$work/pg"
as_owner "$pgbin/initdb" -D "$work/pg" -U lexora --auth=trust -E UTF8 --locale=C.UTF-8 >/dev/null
as_owner "$pgbin/pg_ctl" -D "$work/pg" -l "$work/pg/log" -w -o "-c listen_addresses=127.0.0.1 -p $port -k $work/pg" start >/dev/null
psql() { as_owner "$pgbin/psql" -q -h 127.0.0.1 -p "$port" -U lexora -d postgres "$@"; }

# Let the server make each schema: one report, then SIGTERM.
make_schema() {
  "$server" --port 0 --release "$work" --database "$1" >"$work/server.log" 2>&1 &
  local pid=$!
  for _ in $(seq 100); do grep -q "serving http://127.0.0.1:" "$work/server.log" && break; sleep 0.1; done
  local url; url=$(grep -o 'http://127.0.0.1:[0-9]*/' "$work/server.log" | head -1)
  curl -fs "${url}cs/sendinfo.asp?a=start&hs=X&v=1" >/dev/null
  kill -TERM "$pid"; wait "$pid"
}
make_schema "postgresql://lexora@127.0.0.1:$port/postgres"
make_schema "$work/reports.sqlite3"

psql -c "INSERT INTO usage_reports(event, identity, version, received_at, client_address)
         SELECT (ARRAY['start','quit','start','quit','fistrun','update'])[1 + i % 6],
                'DISK-' || (i::bigint * 7919 % 100000), '0.9.916',
                timestamptz '2026-11-15Z' + i * interval '2.592 seconds', '192.0.2.' || (i % 250)
           FROM generate_series(1, 1000000) AS i" -c "VACUUM ANALYZE usage_reports"
python3 - "$work/reports.sqlite3" <<'PY'
import sqlite3, sys, datetime
db = sqlite3.connect(sys.argv[1])
start = datetime.datetime(2026, 11, 15)
events = ['start', 'quit', 'start', 'quit', 'fistrun', 'update']
db.executemany("INSERT INTO usage_reports(event, identity, version, received_at, client_address) VALUES(?,?,?,?,?)",
               ((events[i % 6], 'DISK-%d' % (i * 7919 % 100000), '0.9.916',
                 (start + datetime.timedelta(seconds=i * 2.592)).strftime('%Y-%m-%dT%H:%M:%SZ'), '192.0.2.%d' % (i % 250))
                for i in range(1, 1000001)))
db.commit()
db.execute("ANALYZE")
PY

pg_queries=(
"-- Reports per day and event, one week
SELECT date_trunc('day', received_at AT TIME ZONE 'UTC') AS day, event, count(*)
  FROM usage_reports WHERE received_at >= '2026-12-01Z' AND received_at < '2026-12-08Z'
 GROUP BY 1, 2 ORDER BY 1, 2;"
"-- Machines per day (the program sends no identity where it finds no disk: left out)
SELECT date_trunc('day', received_at AT TIME ZONE 'UTC') AS day, count(DISTINCT identity)
  FROM usage_reports WHERE received_at >= '2026-12-01Z' AND received_at < '2026-12-08Z' AND identity <> ''
 GROUP BY 1 ORDER BY 1;"
"-- Machines over the whole table
SELECT count(DISTINCT identity) FROM usage_reports WHERE identity <> '';"
"-- One machine's reports
SELECT event, version, received_at FROM usage_reports WHERE identity = 'DISK-4711' ORDER BY received_at;"
)
sqlite_queries=(
"SELECT substr(received_at, 1, 10) AS day, event, count(*) FROM usage_reports WHERE received_at >= '2026-12-01' AND received_at < '2026-12-08' GROUP BY day, event ORDER BY day, event;"
"SELECT substr(received_at, 1, 10) AS day, count(DISTINCT identity) FROM usage_reports WHERE received_at >= '2026-12-01' AND received_at < '2026-12-08' AND identity <> '' GROUP BY day ORDER BY day;"
"SELECT count(DISTINCT identity) FROM usage_reports WHERE identity <> '';"
"SELECT event, version, received_at FROM usage_reports WHERE identity = 'DISK-4711' ORDER BY received_at;"
)
echo "## PostgreSQL $(psql -tA -c 'SHOW server_version')"
for q in "${pg_queries[@]}"; do
  echo; echo "$q"; psql -c "EXPLAIN (ANALYZE, COSTS OFF, TIMING OFF, SUMMARY ON) ${q#*$'\n'}"
done
echo; echo "-- Size of the table with its indexes, per report"
psql -tA -c "SELECT pg_size_pretty(pg_total_relation_size('usage_reports')),
                    pg_total_relation_size('usage_reports') / (SELECT count(*) FROM usage_reports) || ' bytes per report'"
echo; echo "## SQLite $(python3 -c 'import sqlite3; print(sqlite3.sqlite_version)')"
for q in "${sqlite_queries[@]}"; do
  python3 - "$work/reports.sqlite3" "$q" <<'PY'
import sqlite3, sys, time
db = sqlite3.connect(sys.argv[1])
print("\n" + sys.argv[2])
for row in db.execute("EXPLAIN QUERY PLAN " + sys.argv[2]):
    print("  " + row[-1])
t = time.perf_counter(); db.execute(sys.argv[2]).fetchall()
print("  -- %.1f ms" % ((time.perf_counter() - t) * 1000))
PY
done
echo; echo "-- Size of the file, per report: $(( $(stat -c %s "$work/reports.sqlite3") / 1000001 )) bytes"
