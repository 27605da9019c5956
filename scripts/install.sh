#!/usr/bin/env bash
# Builds the desktop program (Release) and installs it for the current user:
#
#   bash scripts/install.sh [PROGRAM_FOLDER]
#
# PROGRAM_FOLDER defaults to ~/.local/opt/lexoradict. It receives the programs
# lexoradict and lexoradictupdate (the updater replaces files there, so the folder
# is the user's own) and the icon lexoradict.png. A launcher "Lexora桌面版.desktop"
# in ~/.local/share/applications (or $XDG_DATA_HOME/applications) puts the program
# in the desktop's menu; the program's first start shows its options dialog, whose
# start-menu box writes the same launcher again (replacing, not duplicating it).
#
# Needs the build dependencies (scripts/install-deps.sh, as root, installs them).
# Runs again safely: an installed program is replaced; its settings and history stay.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
target=${1:-$HOME/.local/opt/lexoradict}
build=${LEXORA_INSTALL_BUILD:-$root/build-release}
data_home=${XDG_DATA_HOME:-$HOME/.local/share}
[[ $data_home == /* ]] || data_home=$HOME/.local/share
menu=$data_home/applications

for tool in cmake ninja g++; do
  command -v "$tool" >/dev/null || { echo "install.sh: $tool is missing; run scripts/install-deps.sh as root first" >&2; exit 1; }
done

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLEXORA_BUILD_TESTS=OFF >/dev/null
# lexoradict carries its updater and writes it out when it runs it; the updater's own
# file goes beside it too, for starting it by hand.
programs=(lexoradict lexoradictupdate)
cmake --build "$build" --target "${programs[@]}" -j"$(nproc)"

mkdir -p "$target"
for program in "${programs[@]}"; do
  # Copy, then rename: a running program keeps its old file, the next start gets the new one.
  install -m 0755 "$build/src/app/$program" "$target/.$program.new"
  mv -f "$target/.$program.new" "$target/$program"
done
install -m 0644 "$root/resources/skin/png/app-icon-256.png" "$target/lexoradict.png"

# Desktop Entry string value: backslashes, then Exec quoting of the program path.
desktop_string() { local s=${1//\\/\\\\}; printf '%s' "$s"; }
exec_argument() {
  local a=$1 quoted
  if [[ $a =~ [[:space:]\"\'\\\>\<~\|\&\;\$\*\?#\`\(\)] ]]; then
    a=${a//\\/\\\\}; a=${a//\"/\\\"}; a=${a//\`/\\\`}; a=${a//\$/\\\$}
    quoted="\"$a\""
  else
    quoted=$a
  fi
  quoted=${quoted//%/%%}
  quoted=$(desktop_string "$quoted")
  # GLib refuses a program name holding "%%": start it through env.
  [[ $1 == *%* ]] && quoted="/usr/bin/env $quoted"
  printf '%s' "$quoted"
}

folder=$(cd "$target" && pwd -P)
mkdir -p "$menu"
launcher=$menu/Lexora桌面版.desktop
cat > "$menu/.Lexora桌面版.desktop.tmp" <<ENTRY
[Desktop Entry]
Type=Application
Name=Lexora桌面版
Comment=快捷方便查单词，随时随意背单词！
Exec=$(exec_argument "$folder/lexoradict")
Path=$(desktop_string "$folder")
Icon=$(desktop_string "$folder/lexoradict.png")
Terminal=false
ENTRY
chmod 0755 "$menu/.Lexora桌面版.desktop.tmp"
mv -f "$menu/.Lexora桌面版.desktop.tmp" "$launcher"

echo "Installed ${programs[*]} in $folder"
echo "Menu entry: $launcher"
echo "Start it from the desktop's menu (Lexora桌面版) or with: \"$folder/lexoradict\""
