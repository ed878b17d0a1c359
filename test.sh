#!/usr/bin/env bash
# Installs what the build needs (Debian), builds with the sanitizers and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
source tools/packages.sh
need_packages
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKIV_SANITIZE=ON >/dev/null
cmake --build build/test
ctest --test-dir build/test --output-on-failure -j"$(nproc)" "$@"
