#!/usr/bin/env bash
# Builds the two Debian packages, lexoradict and lexora-server, and checks them:
#
#   bash scripts/package.sh [OUT]
#
# OUT defaults to dist/. The build folder is build-release/ (Release, no tests), or the
# one named by LEXORA_PACKAGE_BUILD (the test run packages the build it has tested).
# Needs the build dependencies (scripts/install-deps.sh, as root). Set
# LEXORA_RELEASE_PUBLIC_KEY to build in the public key of real releases (README.md).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=${1:-$root/dist}
build=${LEXORA_PACKAGE_BUILD:-$root/build-release}

for tool in cmake ninja g++ dpkg-shlibdeps lintian desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || { echo "package.sh: $tool is missing; run scripts/install-deps.sh as root first" >&2; exit 1; }
done

if [[ -z ${LEXORA_PACKAGE_BUILD:-} ]]; then
  keys=()
  [[ -n ${LEXORA_RELEASE_PUBLIC_KEY:-} ]] && keys=(-DLEXORA_RELEASE_PUBLIC_KEY="$LEXORA_RELEASE_PUBLIC_KEY")
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLEXORA_BUILD_TESTS=OFF "${keys[@]}" >/dev/null
fi
cmake --build "$build" --parallel "$(nproc)"

rm -rf "$build/_CPack_Packages"
(cd "$build" && cpack -G DEB >/dev/null)
mkdir -p "$out"
debs=()
for deb in "$build"/lexoradict_*.deb "$build"/lexora-server_*.deb; do
  [[ -f $deb ]] || { echo "package.sh: cpack made no $deb" >&2; exit 1; }
  mv -f "$deb" "$out/"
  debs+=("$out/$(basename "$deb")")
done

# The menu entry and the AppStream metadata as the desktop's tools read them.
desktop-file-validate "$root/packaging/org.lexora.LexoraDict.desktop"
appstreamcli validate --no-net --pedantic "$build/packaging/org.lexora.LexoraDict.metainfo.xml" >/dev/null \
  || appstreamcli validate --no-net --pedantic "$build/packaging/org.lexora.LexoraDict.metainfo.xml"
# No errors; the warnings kept are listed (and explained) in docs/packages.md.
lintian --fail-on error --suppress-tags-from-file "$root/packaging/lintian-kept" "${debs[@]}"
printf '%s\n' "${debs[@]}"
