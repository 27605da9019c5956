#!/usr/bin/env bash
# Installs everything the project needs to build, run and test, from Debian's
# packages only. Safe to run again; run as root on Debian 12.
set -euo pipefail

packages=(
  # toolchain and tests
  build-essential cmake ninja-build pkg-config git ca-certificates
  libgtest-dev libgmock-dev
  # logic and Linux backends
  libcurl4-openssl-dev
  # reference web service and its data
  libcpp-httplib-dev libsqlite3-dev libsodium-dev wordnet-base python3-jieba nodejs npm
  # its HTTP server's event loops (Boost.Asio, header-only); the clients stay on cpp-httplib
  libboost-dev
  # its spelling suggestions
  libhunspell-dev hunspell-en-us hunspell-en-gb
  # its report store on PostgreSQL (libpq), the server its tests start, and the balancer
  # of deploy/ that the load model measures
  libpq-dev postgresql haproxy
  # its pronunciation (GPL-3: see server/README.md)
  espeak-ng libespeak-ng-dev
  # desktop front end (Qt 6 Widgets, WebEngine) and its virtual display for tests
  qt6-base-dev qt6-declarative-dev qt6-webengine-dev libqt6webenginecore6-bin qt6-webengine-dev-tools qt6-svg-dev
  xvfb xauth fonts-noto-cjk libgl1-mesa-dri dbus
  # a window manager, a system tray and X tools for the GUI tests; curl for scripts/run.sh;
  # gio marks desktop launchers trusted
  openbox trayer x11-utils xdotool curl libglib2.0-bin
  # a Wayland session for the GUI tests: weston (headless) with XWayland; Qt's Wayland
  # platform, which the program must not take while an X display is there; xcb for
  # the test's X events
  weston xwayland qt6-wayland libxcb1-dev
  # the global hotkey and clicks outside the look-up pop-up (xcb and its input
  # extension); xclip owns selections in the look-up tests, imagemagick's import
  # takes their screenshots
  libxcb-xinput-dev xclip imagemagick
  # the Debian packages: icons rendered from SVG, checks, a throwaway root for the
  # installation test
  librsvg2-bin desktop-file-utils appstream lintian mmdebstrap
  # benchmarks
  wrk
  # fuzzing (libFuzzer, sanitizer runtimes for clang)
  clang libclang-rt-14-dev
  # the Windows build: the mingw-w64 cross compiler, GoogleTest's sources to build
  # for it, Wine to run its tests and the locale sources for its zh_CN locale
  # (scripts/test-windows.sh, cmake/wine-run.sh)
  g++-mingw-w64-x86-64 googletest wine wine64 locales
  # libsodium for the Windows build, made from Debian's source package
  # (scripts/sodium-source.sh, cmake/WindowsSodium.cmake)
  dpkg-dev autoconf automake libtool
)

missing=()
for package in "${packages[@]}"; do
  # A nodejs build that bundles npm (NodeSource's) conflicts with Debian's npm package.
  [[ $package == npm ]] && command -v npm >/dev/null && continue
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" || missing+=("$package")
done

if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The source packages of the system's release (apt-get source), for libsodium's
# Windows build: the same entries as the binary ones, of type deb-src.
if ! grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  if [[ -f /etc/apt/sources.list.d/debian.sources ]]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
      >/etc/apt/sources.list.d/debian-src.sources
  elif [[ -f /etc/apt/sources.list ]]; then
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >/etc/apt/sources.list.d/debian-src.list
  fi
  apt-get update -q
fi
