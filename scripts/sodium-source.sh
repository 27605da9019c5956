#!/bin/sh
# Unpacks Debian's source package of libsodium, the library the Linux build links,
# into FOLDER, ready for configure (the Windows build makes its libsodium from it):
#   sodium-source.sh FOLDER
# Needs a deb-src entry for the system's release (scripts/install-deps.sh adds one),
# dpkg-dev, autoconf, automake and libtool. apt checks the files against the signed
# index; dpkg-source applies Debian's patches.
set -eu
target=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
apt-get source --download-only -q libsodium >/dev/null 2>&1 || {
  echo "apt-get source libsodium failed: is there a deb-src entry (scripts/install-deps.sh)?" >&2
  exit 1
}
dpkg-source -x libsodium_*.dsc source >/dev/null
(cd source && autoreconf -fi >/dev/null 2>&1)
rm -rf "$target"
mv source "$target"
