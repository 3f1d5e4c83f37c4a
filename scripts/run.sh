#!/usr/bin/env bash
# Installs what is needed, builds the programs and starts one on a bundled sample.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
cmake -S . -B build/main -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
mkdir -p build
cmake --build build/main -j "$(nproc)" >build/main.build.log 2>&1 ||
  { tail -n 100 build/main.build.log; exit 1; }

exec build/main/bin/sdbtool dump samples/signature-a.sdb
