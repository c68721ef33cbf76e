#!/usr/bin/env bash
# Installs the Debian/Ubuntu packages that the build and every test need,
# skipping those already present:
#   deps.sh [--only] [GROUP...]
# The groups:
#   --build    the compilers and libraries
#   --tests    the tools the tests run
#   --windows  the cross compilers and Wine
#   --package  what building the Debian package needs
#   --lint     lintian, to check that package
#   --web      emscripten, chromium and node for the web page, then its tests'
#              node modules as pinned in tests/web/package-lock.json
# The build and tests groups are always installed, and the groups named with
# them; with --only, the groups named alone.
# Prints one line per group and one for the install; apt's own output goes to a
# log that is shown only when the install fails.
set -euo pipefail

# The build and the tests. Each tool a test runs is here: a test that finds one
# missing fails, it does not skip.
build=(g++ cmake make pkg-config
       libgtest-dev libbenchmark-dev libsdl2-dev libpng-dev zlib1g-dev libx11-dev libxext-dev libxrandr-dev)
tests=(python3 time procps passwd sudo util-linux
       xvfb xdotool x11-utils x11-apps x11-xserver-utils imagemagick
       xscreensaver xscreensaver-data)
windows=(g++-mingw-w64-x86-64-win32 g++-mingw-w64-i686-win32 wine wine64)
package=(dpkg-dev file)
lint=(lintian)
# npm comes with some builds of nodejs, which then refuse Debian's npm.
web=(emscripten chromium nodejs python3)
command -v npm >/dev/null || web+=(npm)

# The web tests' node modules go in once the packages are.
if [[ " $* " == *" --web "* ]]; then
  trap '[[ $? -ne 0 ]] || npm ci --prefix "$(dirname "$0")/../tests/web" --no-audit --no-fund --loglevel=error' EXIT
fi

groups=(build tests)
named=()
for group in "$@"; do
  case "$group" in
    --only) groups=() ;;
    --build | --tests | --windows | --package | --lint | --web) named+=("${group#--}") ;;
    *) echo "deps.sh: unknown group '$group' (--build, --tests, --windows, --package, --lint, --web, and --only)" >&2
       exit 2 ;;
  esac
done
for group in "${named[@]}"; do
  [[ " ${groups[*]} " == *" $group "* ]] || groups+=("$group")
done
[[ ${#groups[@]} -gt 0 ]] || { echo "deps.sh: --only takes the groups to install" >&2; exit 2; }

installed() { [[ $(dpkg-query -W -f='${Status}' "$1" 2>/dev/null || true) == "install ok installed" ]]; }

missing=()
for group in "${groups[@]}"; do
  declare -n members="$group"
  absent=()
  for name in "${members[@]}"; do
    installed "$name" || absent+=("$name")
  done
  echo "deps.sh: $group: ${#members[@]} packages, ${#absent[@]} to install${absent[*]:+: ${absent[*]}}"
  missing+=("${absent[@]}")
  unset -n members
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

source "$(dirname "$0")/root.sh"
# Any password is asked for here, not inside the log.
reach_root || { echo "deps.sh: installing packages needs root, or a user who may use sudo" >&2; exit 1; }
log=$(mktemp "${TMPDIR:-/tmp}/velkflame-deps.XXXXXX")
echo "deps.sh: installing ${#missing[@]} packages and what they need (apt's output: $log)"
# sudo resets the environment, so the variable goes through env.
if ! { $as_root apt-get update -q && $as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"; } \
    >"$log" 2>&1; then
  tail -n 40 "$log" >&2
  echo "deps.sh: the install failed; apt's whole output is in $log" >&2
  exit 1
fi
echo "deps.sh: installed $(grep -c '^Setting up ' "$log") packages"
rm -f "$log"
