#!/usr/bin/env bash
# Runs a Windows program under Wine:  wine-run.sh PREFIX PROGRAM [ARGUMENTS...]
#
# PREFIX is a private Wine prefix, made on first use (once per build folder) with
# crash dialogs and the debugger off: a crashing test ends at once and fails (Wine's
# debugger would end it with exit code 0, and its dialog would wait for a click
# under a virtual display). Wine's own messages are off (WINEDEBUG=-all).
# The system is a Chinese (PRC) one, as the program's users' is: code page 936 is
# the ANSI code page (LEXORA_WINE_LANG sets another locale). Wine takes it from the
# Linux locale, so a machine without that locale gets a private copy in the prefix
# (made from the sources of Debian's "locales").
set -euo pipefail

if (($# < 2)); then
  echo "usage: $0 PREFIX PROGRAM [ARGUMENTS...]" >&2
  exit 2
fi
prefix=$1
shift

export WINEPREFIX=$prefix
export WINEDEBUG=-all
# No Mono or Gecko installer at the prefix's creation (no .NET programs, no browser control).
export WINEDLLOVERRIDES="mscoree,mshtml=${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"
unset LC_ALL LC_CTYPE LC_TIME LC_MESSAGES LANGUAGE
export LANG=${LEXORA_WINE_LANG:-zh_CN.UTF-8}
wine=${LEXORA_WINE:-wine}
locales=$prefix/linux-locales

if [[ ! -f $prefix/.lexora-prefix-ready ]]; then
  mkdir -p "$(dirname "$prefix")"
  # Tests run in parallel: one of them makes the prefix, the others wait for it.
  exec {lock}>"$prefix.lock"
  flock "$lock"
  if [[ ! -f $prefix/.lexora-prefix-ready ]]; then
    rm -rf "$prefix"
    if [[ $(locale -a 2>/dev/null | tr 'A-Z' 'a-z' | tr -d '-') != *"$(echo "$LANG" | tr 'A-Z' 'a-z' | tr -d '-')"* ]]; then
      mkdir -p "$locales"
      localedef -i "${LANG%%.*}" -f "${LANG#*.}" "$locales/$LANG" >/dev/null 2>&1 || true
      export LOCPATH=$locales
    fi
    # (Wine's programs never get the lock: those that stay would hold it.)
    "$wine" wineboot --init {lock}>&- </dev/null >/dev/null 2>&1
    "$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
      {lock}>&- </dev/null >/dev/null 2>&1
    "$wine" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /t REG_SZ /d '' /f \
      {lock}>&- </dev/null >/dev/null 2>&1
    touch "$prefix/.lexora-prefix-ready"
  fi
  exec {lock}>&-
fi

if [[ -d $locales ]]; then
  export LOCPATH=$locales
fi

# Wine's background programs (services, explorer, device manager) start with a fresh
# wine server and live as long as it does. Started here, without this run's output,
# they never hold a test's output pipe open (ctest would wait seconds for them to
# end); the server then lingers 30 s after its last program, so that the next test
# finds them running.
exec {lock}>"$prefix.lock"
flock "$lock"
if "${LEXORA_WINESERVER:-wineserver}" -p30 {lock}>&- </dev/null >/dev/null 2>&1; then
  "$wine" wineboot {lock}>&- </dev/null >/dev/null 2>&1 || true
fi
exec {lock}>&-

exec "$wine" "$@"
