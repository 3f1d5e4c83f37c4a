#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test, and pdf.js for the
# tests (tests/fixtures/pdfjs: the versions its package-lock.json pins, by `npm ci`, into its
# node_modules) under the machine's Node.js, or Debian's when it has none.
# Idempotent: when everything is already there it prints nothing and returns at once.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)

PACKAGES=(
  # build tools
  build-essential cmake ninja-build pkg-config git ca-certificates clang-format
  clang libclang-rt-14-dev llvm
  # libraries
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libgl-dev libglu1-mesa-dev
  zlib1g-dev libssl-dev openssl libcrypto++-dev libpugixml-dev libqpdf-dev qpdf
  libpoppler-qt6-dev libpoppler-cpp-dev libpoppler-glib-dev libtiff-dev qt6-translations-l10n
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth x11-utils x11-apps imagemagick libgl1-mesa-dri mesa-utils
  fonts-dejavu-core python3 python3-cryptography poppler-utils libnss3-tools mupdf-tools libtiff-tools locales
  faketime
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
# Node.js and npm for pdf.js: a machine that has a Node.js of its own keeps it (it may not come
# from Debian, and Debian's would replace it); one without gets Debian's.
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "install-deps: missing packages (${missing[*]}); run as root" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  echo "install-deps: installing ${#missing[@]} packages" >&2
  apt-get update -qq >/dev/null
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# pdf.js, once per version of the lock file: the stamp in node_modules names the lock file it
# was installed from (npm ci empties node_modules first, so a failed install leaves no stamp).
pdfjs="$repo/tests/fixtures/pdfjs"
lock=$(sha256sum "$pdfjs/package-lock.json" | cut -d' ' -f1)
stamp="$pdfjs/node_modules/.installed-from"
if [ "$(cat "$stamp" 2>/dev/null)" != "$lock" ]; then
  echo "install-deps: installing pdf.js for the tests (node $(node --version))" >&2
  (cd "$pdfjs" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
  echo "$lock" >"$stamp"
fi
