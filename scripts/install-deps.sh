#!/usr/bin/env bash
# Installs the Debian packages the project needs:
#   ./scripts/install-deps.sh           to build and run the programs (what run.sh calls);
#   ./scripts/install-deps.sh --tests   to run every test as well (what test.sh calls): the
#                                       oracles the tests compare with and the sanitizer
#                                       toolchain, and pdf.js (tests/fixtures/pdfjs: the
#                                       versions its package-lock.json pins, by `npm ci`, into
#                                       its node_modules) under the machine's Node.js, or
#                                       Debian's when it has none.
# Idempotent: when everything is already there it prints nothing and returns at once. Otherwise
# it says what it installs before it starts, and shows that it works while it does (the full
# output of apt and npm goes to build/install-deps.log).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/progress.sh
source "$repo/scripts/progress.sh"

tests=false
case "${1:-}" in
  --tests) tests=true ;;
  "") ;;
  *)
    echo "usage: install-deps.sh [--tests]" >&2
    exit 2
    ;;
esac

PACKAGES=(
  # build tools
  build-essential cmake ninja-build pkg-config git ca-certificates
  # libraries
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libgl-dev libglu1-mesa-dev
  zlib1g-dev libssl-dev libcrypto++-dev libpugixml-dev libqpdf-dev
  libpoppler-qt6-dev libpoppler-cpp-dev libpoppler-glib-dev libtiff-dev qt6-translations-l10n
  # the test and benchmark libraries, which the build's configuration looks for
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # running without a display: a virtual X server with Mesa's OpenGL, and a font
  xvfb xauth libgl1-mesa-dri fonts-dejavu-core
)
TEST_PACKAGES=(
  # the sanitizer and fuzz build, and the formatter
  clang libclang-rt-14-dev llvm clang-format
  # the tests' tools and the readers and signers they compare with
  x11-utils x11-apps imagemagick mesa-utils python3 python3-cryptography openssl qpdf
  poppler-utils libnss3-tools mupdf-tools libtiff-tools locales faketime
)
$tests && PACKAGES+=("${TEST_PACKAGES[@]}")

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if $tests; then
  # Node.js and npm for pdf.js: a machine that has a Node.js of its own keeps it (it may not come
  # from Debian, and Debian's would replace it); one without gets Debian's.
  command -v node >/dev/null 2>&1 || missing+=(nodejs)
  command -v npm >/dev/null 2>&1 || missing+=(npm)
fi

log="$repo/build/install-deps.log"
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "install-deps: missing packages (${missing[*]}); run as root" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  echo "install-deps: installing ${#missing[@]} packages (${missing[*]})"
  run_step "install-deps: reading the package lists" "$log" apt-get update -q ||
    { tail -n 20 "$log" >&2; exit 1; }
  run_step "install-deps: installing" "$log" \
    apt-get install -y -q --no-install-recommends "${missing[@]}" ||
    { tail -n 40 "$log" >&2; exit 1; }
fi

$tests || exit 0
# pdf.js, once per version of the lock file: the stamp in node_modules names the lock file it
# was installed from (npm ci empties node_modules first, so a failed install leaves no stamp).
pdfjs="$repo/tests/fixtures/pdfjs"
lock=$(sha256sum "$pdfjs/package-lock.json" | cut -d' ' -f1)
stamp="$pdfjs/node_modules/.installed-from"
if [ "$(cat "$stamp" 2>/dev/null)" != "$lock" ]; then
  echo "install-deps: installing pdf.js for the tests (node $(node --version)) from the npm registry"
  # shellcheck disable=SC2016  # the inner shell expands $1
  run_step "install-deps: npm ci" "$log" \
    bash -c 'cd "$1" && npm ci --no-audit --no-fund --loglevel=error' _ "$pdfjs" ||
    { tail -n 40 "$log" >&2; exit 1; }
  echo "$lock" >"$stamp"
fi
