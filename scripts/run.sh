#!/usr/bin/env bash
# Installs what is needed, builds the programs and starts the analyser Orbitrace (Brenmoth) on a
# bundled sample signature, which the analyser loads into both of its sides:
#   ./scripts/run.sh [FILE.sdb]        (default samples/signature-a.sdb)
# Without a display (DISPLAY and WAYLAND_DISPLAY unset) it runs the analyser on a virtual X
# server instead, presses "Compare", and leaves two screenshots in build/screens/.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
cmake -S . -B build/main -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
mkdir -p build
cmake --build build/main -j "$(nproc)" >build/main.build.log 2>&1 ||
  { tail -n 100 build/main.build.log; exit 1; }

sample=${1:-samples/signature-a.sdb}
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/main/bin/orbitrace "$sample"
fi
echo "No display: running Orbitrace on Xvfb; screenshots go to build/screens/"
exec xvfb-run -a -s "-screen 0 1280x800x24" build/main/bin/orbitrace_shot build/screens "$sample"
