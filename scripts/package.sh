#!/usr/bin/env bash
# Builds the Debian package (build-pkg/wrenutil_VERSION_ARCH.deb): a
# Release build without the tests, then cpack. Installs what it needs first
# when it is missing (scripts/deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
need_package_tools
cmake -S . -B build-pkg -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build-pkg -j"$(nproc)" >/dev/null
(cd build-pkg && cpack >/dev/null)
ls build-pkg/wrenutil_*.deb
