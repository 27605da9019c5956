#!/bin/sh
# Runs a command (a Windows test program under Wine) beside a lexora-server of the
# Linux build on 127.0.0.1 that publishes the build's signed test release, and
# passes its address, release folder and public key in the environment:
#   with-release-server.sh LINUX_BUILD_DIR COMMAND [ARGUMENT...]
# Without a Linux build (no server or no release) the command runs alone, and the
# tests that need the server say they were skipped.
set -u
build=$1
shift
server=$build/server/lexora-server
release=$build/tests/integration/updater/test-release
key=${LEXORA_TEST_PUBLIC_KEY_FILE:-$build/release-keys/development.pub}
if [ ! -x "$server" ] || [ ! -f "$release/lexoradict.exe" ] || [ ! -f "$key" ]; then
  exec "$@"
fi
work=$(mktemp -d)
"$server" --port 0 --data "$build/server/data" --release "$release" --database "$work/reports.sqlite3" \
  --threads 8 >"$work/server.log" 2>&1 &
pid=$!
url=
tries=0
while [ -z "$url" ] && [ $tries -lt 200 ] && kill -0 $pid 2>/dev/null; do
  url=$(sed -n 's/.*serving \(http:[^ ]*\).*/\1/p' "$work/server.log")
  [ -n "$url" ] || sleep 0.05
  tries=$((tries + 1))
done
if [ -z "$url" ]; then
  echo "lexora-server did not start:" >&2
  cat "$work/server.log" >&2
  kill $pid 2>/dev/null
  wait $pid 2>/dev/null
  rm -rf "$work"
  exit 1
fi
LEXORA_TEST_SERVER=$url LEXORA_TEST_RELEASE=$release LEXORA_TEST_PUBLIC_KEY=$(tr -d ' \r\n' <"$key") "$@"
status=$?
kill $pid 2>/dev/null
wait $pid 2>/dev/null
rm -rf "$work"
exit $status
