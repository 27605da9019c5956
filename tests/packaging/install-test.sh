#!/usr/bin/env bash
# The two packages as a new user meets them, in a throwaway Debian 12 root:
#
#   tests/gui/with-desktop.sh bash tests/packaging/install-test.sh DEB_FOLDER
#
# An upgrade from the previous build, a second install and a reinstall; the files,
# the menu entry and the unit where they belong; the unit checked with systemd-analyze
# (this machine runs no systemd, so the service is started by the unit's own ExecStart
# line as an unprivileged user, the way its dynamic user would run it); the result page;
# a second service on the taken port failing; the program started from its menu entry's
# Exec line on the host's virtual display, its first-run dialog confirmed, a typed word
# recorded, the package manager's update message with a newer version published (at
# start and from the tray menu); the service removed while the program runs; then purge,
# and nothing of the packages left but the user's own settings.
#
# Needs root, mmdebstrap and network access to Debian's mirror. LEXORA_INSTALL_TEST_BASE
# names a tarball of the base root to reuse (made there when missing);
# LEXORA_INSTALL_TEST_APT_CACHE a folder that keeps the downloaded packages between runs.
set -euo pipefail

[[ $# -eq 1 && -d $1 ]] || { echo "usage: install-test.sh DEB_FOLDER" >&2; exit 2; }
[[ -n ${DISPLAY:-} ]] || { echo "install-test.sh: no DISPLAY (run it under tests/gui/with-desktop.sh)" >&2; exit 2; }
debs=$(cd "$1" && pwd)
program_deb=$(ls "$debs"/lexoradict_*.deb)
server_deb=$(ls "$debs"/lexora-server_*.deb)
display_socket=/tmp/.X11-unix/X${DISPLAY#:}
display_socket=${display_socket%%.*}

work=$(mktemp -d /tmp/lexora-install.XXXXXX)
root=$work/root
mkdir -p "$root"
service_pid=
program_pid=
started=$(date +%s)

say() { printf '[install-test %4ss] %s\n' "$(( $(date +%s) - started ))" "$*"; }
fail() {
  printf '[install-test] FAIL: %s\n' "$*" >&2
  for file in "$work/program.log" "$root/home/learner/.local/state/lexoradict/lexoradict.log" "$work/service.log"; do
    [[ -s $file ]] && { echo "--- $file"; tail -n 40 "$file"; } >&2
  done
  exit 1
}
cleanup() {
  [[ -n $program_pid ]] && kill "$program_pid" 2>/dev/null
  [[ -n $service_pid ]] && kill "$service_pid" 2>/dev/null
  sleep 0.5
  for mount in var/cache/apt/archives tmp/.X11-unix dev/shm dev/pts dev sys proc; do
    mountpoint -q "$root/$mount" && umount -l "$root/$mount"
  done
  rm -rf "$work"
}
trap cleanup EXIT

# In the root, with a clean environment.
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }
apt_in_root() { in_root env DEBIAN_FRONTEND=noninteractive apt-get -q -y -o Dpkg::Use-Pty=0 "$@"; }
# As an unprivileged user of the root (the service's dynamic user, or the learner).
# Runs COMMAND as the user; its process id is the command's own (chroot and env exec it),
# so that a command started with & can be signalled through $!.
as_user() {  # as_user UID COMMAND...
  local uid=$1; shift
  exec chroot --userspec="$uid:$uid" --groups="$uid" "$root" /usr/bin/env -i PATH=/usr/bin:/bin LANG=C.UTF-8 "$@"
}

say "base root"
base=${LEXORA_INSTALL_TEST_BASE:-}
if [[ -n $base && -f $base ]]; then
  tar -C "$root" -xf "$base"
else
  mmdebstrap --quiet --variant=apt --include=ca-certificates,systemd,xauth bookworm "$work/base.tar" \
    http://deb.debian.org/debian
  [[ -n $base ]] && cp "$work/base.tar" "$base"
  tar -C "$root" -xf "$work/base.tar"
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"
# The host's mirrors (bookworm with its updates and security updates), which the packages were built against.
if [[ -f /etc/apt/sources.list.d/debian.sources ]]; then
  rm -f "$root/etc/apt/sources.list"
  cp /etc/apt/sources.list.d/debian.sources "$root/etc/apt/sources.list.d/"
fi
mount -t proc proc "$root/proc"
mount --rbind /sys "$root/sys"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$root/dev/shm"
mkdir -p "$root/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
# Downloaded packages kept between runs, when LEXORA_INSTALL_TEST_APT_CACHE names a folder.
if [[ -n ${LEXORA_INSTALL_TEST_APT_CACHE:-} ]]; then
  mkdir -p "$LEXORA_INSTALL_TEST_APT_CACHE/partial"
  mount --bind "$LEXORA_INSTALL_TEST_APT_CACHE" "$root/var/cache/apt/archives"
fi
apt_in_root update >/dev/null

# The previous build: the same packages, one version lower.
say "install the previous build"
mkdir -p "$root/debs/previous"
for deb in "$program_deb" "$server_deb"; do
  unpacked=$work/unpacked
  rm -rf "$unpacked"
  dpkg-deb -R "$deb" "$unpacked"
  sed -i 's/^Version: \(.*\)$/Version: \1~previous/' "$unpacked/DEBIAN/control"
  dpkg-deb -b -Zxz "$unpacked" "$root/debs/previous/" >/dev/null
done
cp "$program_deb" "$server_deb" "$root/debs/"
previous=()
for deb in "$root"/debs/previous/*.deb; do previous+=("${deb#"$root"}"); done
current=("/debs/$(basename "$program_deb")" "/debs/$(basename "$server_deb")")
apt_in_root install "${previous[@]}" >"$work/apt-previous.log" \
  || { cat "$work/apt-previous.log"; fail "the previous build does not install"; }
# The administrator's setting survives the upgrade: a free port instead of 8390.
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
sed -i "s/^LEXORA_PORT=.*/LEXORA_PORT=$port/" "$root/etc/default/lexora-server"

say "upgrade, install again, reinstall"
apt_in_root install "${current[@]}" >"$work/apt.log" \
  || { cat "$work/apt.log"; fail "the upgrade fails"; }
grep -q "^LEXORA_PORT=$port$" "$root/etc/default/lexora-server" || fail "the upgrade lost /etc/default/lexora-server"
apt_in_root install "${current[@]}" >/dev/null || fail "a second install fails"
apt_in_root install --reinstall "${current[@]}" >/dev/null || fail "a reinstall fails"
version=$(dpkg-deb -f "$program_deb" Version)
for package in lexoradict lexora-server; do
  [[ $(in_root dpkg-query -W -f '${Version} ${Status}' "$package") == "$version install ok installed" ]] \
    || fail "$package is not installed at $version"
done

say "files"
for file in /usr/lib/lexoradict/lexoradict /usr/lib/lexoradict/lexoradict.png \
    /usr/share/applications/org.lexora.LexoraDict.desktop /usr/share/metainfo/org.lexora.LexoraDict.metainfo.xml \
    /usr/share/icons/hicolor/scalable/apps/lexoradict.svg /usr/share/icons/hicolor/48x48/apps/lexoradict.png \
    /usr/share/icons/hicolor/256x256/apps/lexoradict.png /usr/share/man/man1/lexoradict.1.gz \
    /usr/share/man/man1/lexora-server.1.gz /usr/share/doc/lexoradict/copyright /usr/bin/lexora-server \
    /usr/share/lexora-server/data/lexora-dict.idx /lib/systemd/system/lexora-server.service \
    /etc/default/lexora-server; do
  [[ -f $root$file ]] || fail "$file is missing"
done
[[ $(readlink -f "$root/usr/bin/lexoradict") == "$root/usr/lib/lexoradict/lexoradict" ]] \
  || fail "/usr/bin/lexoradict does not lead to the program"
[[ -L $root/etc/systemd/system/multi-user.target.wants/lexora-server.service ]] || fail "the unit is not enabled"
desktop-file-validate "$root/usr/share/applications/org.lexora.LexoraDict.desktop" || fail "the menu entry is not valid"

say "the unit"
# verify also looks up the unit's documentation: the man page, through man-db.
apt_in_root install --no-install-recommends man-db >/dev/null
in_root systemd-analyze verify /lib/systemd/system/lexora-server.service 2>&1 | tee "$work/verify.log"
[[ ! -s $work/verify.log ]] || fail "systemd-analyze verify complains"
in_root systemd-analyze security --offline=true /lib/systemd/system/lexora-server.service \
  | grep 'Overall exposure level' | tee "$work/security.log"
grep -q ' OK' "$work/security.log" || fail "the unit's exposure is not OK"

# What systemd does for the unit: a dynamic user, its state folder (reached through
# /var/lib/private, which systemd keeps 0700 and mounts into the unit's own view).
say "the service, as its unit starts it"
uid=61876
mkdir -p "$root/var/lib/private/lexora-server/release"
chmod 0711 "$root/var/lib/private"
chmod 0700 "$root/var/lib/private/lexora-server"
ln -sfn private/lexora-server "$root/var/lib/lexora-server"
printf '0.9.999' >"$root/var/lib/private/lexora-server/release/ver.txt"
chown -R "$uid:$uid" "$root/var/lib/private/lexora-server"
exec_start=$(sed -n 's/^ExecStart=//p' "$root/lib/systemd/system/lexora-server.service")
service_command=$(set -a; . "$root/etc/default/lexora-server"; eval "printf '%s ' $exec_start")
say "ExecStart: $service_command"
# shellcheck disable=SC2086
(as_user "$uid" HOME=/ $service_command) >"$work/service.log" 2>&1 &
service_pid=$!
base_url=http://127.0.0.1:$port/
for _ in $(seq 200); do curl -fs -o /dev/null "$base_url" && break; sleep 0.1; done
curl -fs "${base_url}cs/search.asp?w=water" | grep -q '<div class=content>' \
  || { cat "$work/service.log"; fail "the service gives no result page"; }
# shellcheck disable=SC2086
if (as_user "$uid" HOME=/ $service_command) >"$work/second.log" 2>&1; then
  fail "a second service started on the taken port"
fi
grep -q "cannot listen on 127.0.0.1 port $port: Address already in use" "$work/second.log" \
  || { cat "$work/second.log"; fail "the second service does not say why it failed"; }
kill -0 "$service_pid" || fail "the first service has gone"

say "the program, from its menu entry"
in_root useradd --create-home --shell /bin/bash learner
learner=$(in_root id -u learner)
# The entry's own command, not its actions' (the groups after the first).
exec_line=$(sed -n '/^\[Desktop Entry\]/,/^\[/s/^Exec=//p' "$root/usr/share/applications/org.lexora.LexoraDict.desktop")
home=$root/home/learner
# This machine's container has no user namespaces for the browser engine's sandbox.
# shellcheck disable=SC2086
(as_user "$learner" HOME=/home/learner DISPLAY="$DISPLAY" LEXORA_SERVICE_URL="$base_url" \
  QTWEBENGINE_DISABLE_SANDBOX=1 $exec_line) >"$work/program.log" 2>&1 &
program_pid=$!
log_file=$home/.local/state/lexoradict/lexoradict.log

window_named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1; }
wait_for() {  # wait_for SECONDS COMMAND...: until the command succeeds
  local deadline=$(( $(date +%s) + $1 )); shift
  until "$@"; do
    (( $(date +%s) < deadline )) || return 1
    sleep 0.2
  done
}
logged() { grep -q -- "$1" "$log_file" 2>/dev/null; }

wait_for 60 window_named "配置" >/dev/null || { cat "$work/program.log"; fail "no first-run dialog"; }
options=$(window_named "配置")
xdotool windowactivate --sync "$options" key --clearmodifiers Return
wait_for 60 logged "message box \"Lexora桌面版\": 系统检测到最新版本为 0.9.999" \
  || { cat "$work/program.log" "$log_file"; fail "no update message at start"; }
logged "软件包管理器" || fail "the start's update message does not name the package manager"
message=$(window_named "Lexora桌面版")
xdotool windowactivate --sync "$message" key --clearmodifiers Return
sleep 1

say "a typed word is recorded"
main=$(window_named "Lexora桌面版")
[[ -n $main ]] || fail "no main window"
xdotool windowactivate --sync "$main"
xdotool mousemove --window "$main" 200 14 sleep 0.3 type --delay 60 "water"
xdotool key --clearmodifiers Return
history=$home/.local/share/lexoradict/history.dat
wait_for 30 grep -qs water "$history" || fail "the word is not in $history"
[[ ! -e $root/usr/lib/lexoradict/history.dat ]] || fail "the history went into the program's folder"

say "the tray menu's update check"
tray_icon=$(xdotool search --class lexoradict 2>/dev/null | while read -r window; do
  eval "$(xdotool getwindowgeometry --shell "$window")"
  (( WIDTH <= 48 && HEIGHT <= 48 )) && echo "$window"
done | head -1)
[[ -n $tray_icon ]] || fail "no tray icon"
xdotool mousemove --window "$tray_icon" 8 8 click 3
sleep 1
xdotool key --clearmodifiers u
wait_for 30 eval '[[ $(grep -c "系统检测到最新版本为 0.9.999" "$log_file") -ge 2 ]]' \
  || fail "检查更新(&U).. shows no update message"
xdotool key --clearmodifiers Return
[[ -z $(find "$root/tmp" "$root/run" -name lexoradictupdate 2>/dev/null) ]] || fail "the updater was written out"

say "the service removed while the program runs"
apt_in_root remove lexora-server >/dev/null || fail "removing the service fails"
kill "$service_pid"  # what the unit's stop on removal does where systemd runs
wait "$service_pid" 2>/dev/null || true
service_pid=
wait_for 30 logged "balloon .*网络已断开" || fail "the program does not tell that the service went away"
kill -0 "$program_pid" || fail "the program ended with the service"

say "purge"
kill "$program_pid"
wait "$program_pid" 2>/dev/null || true
program_pid=
apt_in_root purge lexoradict lexora-server >/dev/null || fail "purge fails"
for path in /usr/lib/lexoradict /usr/bin/lexoradict /usr/bin/lexora-server /usr/share/lexora-server \
    /usr/share/applications/org.lexora.LexoraDict.desktop /usr/share/icons/hicolor/scalable/apps/lexoradict.svg \
    /etc/default/lexora-server /lib/systemd/system/lexora-server.service \
    /etc/systemd/system/multi-user.target.wants/lexora-server.service /var/lib/lexora-server \
    /var/lib/private/lexora-server /usr/share/doc/lexoradict /usr/share/doc/lexora-server; do
  [[ -e $root$path || -L $root$path ]] && fail "$path is left after purge"
done
in_root dpkg-query -W lexoradict lexora-server >/dev/null 2>&1 && fail "dpkg still knows the packages"
[[ -d $home/.config/lexoradict ]] || fail "the learner's own settings went too"
say "passed ($(cat "$work/security.log"))"
