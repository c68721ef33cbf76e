#!/usr/bin/env bash
# Installs the Debian/Ubuntu packages that the build and the tests need,
# skipping those already present. Extra groups, any number of them:
#   --windows  the cross compilers and Wine
#   --package  what building the Debian package needs
#   --lint     lintian, to check that package
set -euo pipefail

packages=(
  g++ cmake make pkg-config
  libgtest-dev libbenchmark-dev libsdl2-dev libpng-dev libx11-dev libxext-dev libxrandr-dev
  xvfb xdotool x11-utils x11-apps imagemagick python3 time util-linux
  xscreensaver xscreensaver-data
)
for group in "$@"; do
  case "$group" in
    --windows) packages+=(g++-mingw-w64-x86-64-win32 g++-mingw-w64-i686-win32 wine wine64) ;;
    --package) packages+=(dpkg-dev file) ;;
    --lint) packages+=(lintian) ;;
    *) echo "deps.sh: unknown group '$group' (--windows, --package, --lint)" >&2; exit 2 ;;
  esac
done

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
# sudo resets the environment, so the variable goes through env.
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
