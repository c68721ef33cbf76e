#!/usr/bin/env bash
# Builds everything (Release) and runs every test: the engine, the shell with a
# fake platform, the screen saver on Xvfb and inside xscreensaver, and the
# headless renderer. Its last lines name each test that did not run, with the
# reason, and count them:
#   scripts/test.sh [--no-skips]   (--no-skips: a test that did not run fails the run)
# The tests that need root (the xscreensaver host makes a user of its own; some
# render faults change owners or make namespaces) run through sudo for a user
# who is not root: a password, when sudo needs one, is asked for here once.
set -euo pipefail
cd "$(dirname "$0")/.."
usage="usage: $0 [--no-skips]   (--no-skips: a test that did not run fails the run)"
[[ $# -eq 1 && ( $1 == --help || $1 == -h ) ]] && { echo "$usage"; exit 0; }
[[ $# -eq 0 || ( $# -eq 1 && $1 == --no-skips ) ]] || { echo "$usage" >&2; exit 2; }
bash scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)"
source scripts/root.sh
if [[ $(id -u) -ne 0 ]]; then
  echo "test.sh: a few tests need root (the xscreensaver host, some render faults)"
  if reach_root; then
    echo "test.sh: they run through sudo"
  else
    echo "test.sh: no sudo for this user: the tests that need root will not run (the last lines name them)"
  fi
fi
results=$PWD/build/ctest-results.xml
rm -f "$results"
status=0
ctest --test-dir build --output-on-failure -j2 --output-junit "$results" || status=$?
python3 scripts/ctest_summary.py "$results" "$@" || status=1
exit "$status"
