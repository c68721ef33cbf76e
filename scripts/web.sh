#!/usr/bin/env bash
# Builds Velk Flame's web page with Debian's emscripten and serves it on
# http://127.0.0.1:8000/ (Ctrl-C stops the server). The page is a folder of
# static files, build-web/web, that any static web server can serve.
#
#   bash scripts/web.sh [--build] [PORT]    --build: build only, do not serve
set -euo pipefail
cd "$(dirname "$0")/.."
build_only=0
[[ "${1:-}" == --build ]] && { build_only=1; shift; }
port=${1:-8000}
# A bad or busy port is said now, not after the build.
[[ $build_only -eq 1 ]] || python3 scripts/web_serve.py --check-port "$port"

bash scripts/deps.sh --web
# emscripten's tools load Debian's node modules (acorn) from here, which not
# every build of node searches by itself.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-web -j"$(nproc)"
[[ $build_only -eq 1 ]] && exit 0
exec python3 scripts/web_serve.py build-web/web "$port"
