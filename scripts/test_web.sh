#!/usr/bin/env bash
# Builds kavlorn as WebAssembly with Debian's emscripten, runs the redirected
# e2e runs under node and the page in headless Chromium against the display
# model of the native release build, and keeps a screenshot of the page's
# end state (build/web/page_test.png) and of the first screen at three sizes
# (build/web/page_*.png). Installs what it needs on a Debian machine:
# emscripten, Chromium, the font the page's is cut from, groff for the
# manual's page, and the npm packages of the lock file (no browser download).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=()
command -v emcc >/dev/null || packages+=(emscripten)
command -v chromium >/dev/null || packages+=(chromium)
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)
[[ -e /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf ]] || packages+=(fonts-dejavu-core)
/usr/bin/python3 -c 'import fontTools' 2>/dev/null || packages+=(python3-fonttools)
# The manual's page on the site is groff's HTML, which groff-base lacks.
groff -Thtml </dev/null >/dev/null 2>&1 || packages+=(groff)
if ((${#packages[@]})); then
  echo "installing: ${packages[*]}"
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${packages[@]}"
fi
PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error

jobs=$(nproc)
if [[ ! -d build/release ]]; then cmake --preset release >/dev/null; fi
cmake --build build/release --target screen_model cursor_query_proxy slow_link -j "$jobs"

cmake --preset web >/dev/null
cmake --build --preset web -j "$jobs"
ctest --preset web -j 2
