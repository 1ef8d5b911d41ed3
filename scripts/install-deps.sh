#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Corvanta needs.
# Idempotent: when everything is present it prints nothing and touches nothing.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake pkg-config git clang-14 libclang-rt-14-dev
  # Qt 5.15
  qtbase5-dev qtbase5-dev-tools libqt5sql5-sqlite libqt5svg5-dev
  qtmultimedia5-dev libqt5multimedia5-plugins qttools5-dev qttools5-dev-tools
  qt5-image-formats-plugins libqt5opengl5-dev
  # X11 client library: the window manager's "above" state
  libxcb1-dev
  # FFmpeg 5.1
  libavformat-dev libavcodec-dev libavfilter-dev libavutil-dev libswscale-dev
  libswresample-dev ffmpeg
  # course archives (NAME.corvanta, zip)
  libarchive-dev
  # fonts, taken apart and renamed at build time
  python3 python3-fonttools fonts-noto-core fonts-noto-ui-core fonts-roboto-unhinted
  # headless display, OpenGL, sound and session bus for the player and its tests
  xvfb xauth x11-utils libgl1-mesa-dri libglx-mesa0 mesa-utils
  pulseaudio pulseaudio-utils dbus dbus-x11
  # test and demo tooling
  openssl espeak-ng sox ca-certificates imagemagick curl
  # the desktop's media controls from the command line, for their test
  playerctl
  # a stock web server: courses served the way publishers serve them
  nginx-light
  # time zones with clock changes for the download window's tests
  tzdata
  # the installed program's checks: desktop entry, metainfo, MIME database, manual pages
  desktop-file-utils appstream shared-mime-info groff-base
  # the Debian package (cpack -G DEB and its dpkg-shlibdeps)
  dpkg-dev file binutils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: these packages are missing and installing them needs root: ${missing[*]}" >&2
  exit 1
fi
echo "install-deps: installing ${#missing[@]} packages"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
