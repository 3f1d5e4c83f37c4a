#!/usr/bin/env bash
# Installs what is needed (the tests' tools and pdf.js too: install-deps.sh --tests), builds the
# project three times and runs every test:
#   build/sanitize: the headless libraries, their tests and the fuzz targets, built with clang,
#                   AddressSanitizer and UndefinedBehaviorSanitizer; each fuzz target runs for
#                   ORB_FUZZ_SECONDS (default 30) on its seed corpus;
#   build/tsan:     the analyser's comparison worker and its test alone (tests/analyzer/tsan),
#                   built with clang and ThreadSanitizer;
#   build/main:     everything, built normally, with the GUI, OpenGL and peer tests.
# Each build shows its progress while it runs; its full output is in <dir>.build.log.
# Exits non-zero when any build or test fails. The last lines are CTest's summary.
set -uo pipefail
cd "$(dirname "$0")/.."

# shellcheck source=scripts/progress.sh
source scripts/progress.sh

./scripts/install-deps.sh --tests || exit 1

jobs=$(nproc)
fuzz_seconds=${ORB_FUZZ_SECONDS:-30}
status=0

configure_and_build() {  # <dir> <cmake args...>
  configure_and_build_from . "$@"
}

configure_and_build_from() {  # <source dir> <build dir> <cmake args...>
  local source=$1 dir=$2
  shift 2
  run_step "configuring $dir" "$dir.configure.log" cmake -S "$source" -B "$dir" -G Ninja "$@" ||
    { cat "$dir.configure.log"; return 1; }
  run_step "building $dir (log: $dir.build.log)" "$dir.build.log" \
    cmake --build "$dir" -j "$jobs" ||
    { grep -vE '^\[[0-9]+/[0-9]+\] ' "$dir.build.log" | tail -n 200; return 1; }
}

mkdir -p build
echo "== sanitizer build (headless libraries, tests, fuzz targets)"
if CC=clang CXX=clang++ configure_and_build build/sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DORB_BUILD_GUI=OFF -DORB_SANITIZE=ON -DORB_FUZZ=ON -DORB_BENCH=OFF -DORB_WERROR=ON \
    -DORB_FUZZ_SECONDS="$fuzz_seconds"; then
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build/sanitize -j "$jobs" --output-on-failure || status=1
else
  echo "sanitizer build failed"
  status=1
fi

echo "== thread sanitizer build (the comparison worker and its test)"
if CC=clang CXX=clang++ configure_and_build_from tests/analyzer/tsan build/tsan \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo; then
  ctest --test-dir build/tsan -j "$jobs" --output-on-failure || status=1
else
  echo "thread sanitizer build failed"
  status=1
fi

echo "== main build (everything)"
if configure_and_build build/main -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORB_WERROR=ON; then
  ctest --test-dir build/main -j "$jobs" --output-on-failure || status=1
else
  echo "main build failed"
  status=1
fi

exit $status
