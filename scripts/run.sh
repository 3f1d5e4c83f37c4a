#!/usr/bin/env bash
# Installs what the programs need, builds them (and the field checker, fieldcheck) into
# build/main/bin/ and starts one of them on a bundled sample:
#   ./scripts/run.sh [dokmora] [FILE]        the verifier Dokmora on a PDF or TIFF document
#                                            (default samples/signed-contract.pdf)
#   ./scripts/run.sh orbitrace [FILE.sdb]    the analyser Orbitrace (Brenmoth), which loads the
#                                            sample signature into both of its sides
#                                            (default samples/signature-a.sdb)
#   ./scripts/run.sh FILE.sdb                the same as "orbitrace FILE.sdb"
# Without a display (DISPLAY and WAYLAND_DISPLAY unset) the program runs on a virtual X server
# instead and leaves screenshots in build/screens/: Dokmora's main window with the document,
# the integrity verdict of its first signature field, the key dialog, the signature of that
# field replaying, its biometry graph and the export's summary (the exported files in
# build/screens/export/); Orbitrace's two after pressing "Compare" and
# its writing-dynamics window.
# Each long step says what it does before it starts and shows its progress while it runs (the
# build: ninja's count of its steps); the full output is in build/main.configure.log and
# build/main.build.log, and the end of the build's log shows when the build fails. The tools
# only the tests use (pdf.js and the readers the tests compare with) are installed by
# scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

program=dokmora
case "${1:-}" in
  dokmora | orbitrace)
    program=$1
    shift
    ;;
  *.sdb | *.SDB) program=orbitrace ;;
esac

has_display() { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }

# shellcheck source=scripts/progress.sh
source scripts/progress.sh

echo "run.sh: checking the packages the programs need (scripts/install-deps.sh)"
./scripts/install-deps.sh
# Only the programs and what they load (components, the PDF and pad libraries), the field
# checker, and the screenshot programs when there is no display; scripts/test.sh builds
# everything. The full output of each step stays in its log.
targets=(dokmora orbitrace fieldcheck all_components kvpdflib16 ulvastro)
has_display || targets+=(dokmora_shot orbitrace_shot)
mkdir -p build
echo "run.sh: configuring the build in build/main (log: build/main.configure.log)"
run_step "configuring" build/main.configure.log \
  cmake -S . -B build/main -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ||
  { tail -n 40 build/main.configure.log; exit 1; }
echo "run.sh: building ${targets[*]} (log: build/main.build.log)"
run_step "building" build/main.build.log \
  cmake --build build/main -j "$(nproc)" --target "${targets[@]}" ||
  { grep -vE '^\[[0-9]+/[0-9]+\] ' build/main.build.log | tail -n 100; exit 1; }
echo "run.sh: the programs and fieldcheck are in build/main/bin/"

if [ "$program" = orbitrace ]; then
  sample=${1:-samples/signature-a.sdb}
  if has_display; then
    echo "run.sh: starting Orbitrace on $sample"
    exec build/main/bin/orbitrace "$sample"
  fi
  echo "No display: running Orbitrace on Xvfb; screenshots go to build/screens/"
  exec xvfb-run -a -s "-screen 0 1280x800x24" build/main/bin/orbitrace_shot build/screens "$sample"
fi

sample=$(realpath -m -- "${1:-samples/signed-contract.pdf}")
if has_display; then
  echo "run.sh: starting Dokmora on $sample"
  exec build/main/bin/dokmora "$sample"
fi
echo "No display: running Dokmora on Xvfb; screenshots go to build/screens/"
exec xvfb-run -a -s "-screen 0 1280x900x24" build/main/bin/dokmora_shot build/screens "$sample"
