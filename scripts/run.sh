#!/usr/bin/env bash
# Builds the screen saver (Release) and starts it. Any key, a click or a mouse
# movement ends it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target velkflame
exec ./build/velkflame "$@"
