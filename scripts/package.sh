#!/usr/bin/env bash
# Builds the Debian package (Release, without tests or benchmarks) and prints
# its path: build-package/velkflame_<version>_<arch>.deb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --only --build --package   # no test tools: the package builds no tests
cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DVELK_TESTS=OFF -DVELK_BENCH=OFF >/dev/null
cmake --build build-package -j"$(nproc)"
(cd build-package && cpack -G DEB >cpack.log) || { cat build-package/cpack.log; exit 1; }
ls build-package/velkflame_*.deb
