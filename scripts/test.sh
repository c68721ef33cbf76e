#!/usr/bin/env bash
# Builds everything (Release) and runs every test: the engine, the shell with a
# fake platform, the screen saver on Xvfb, and the headless renderer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j2
