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

# shellcheck source=install_missing.sh
source scripts/install_missing.sh
need emcc emscripten
need chromium chromium
# node and npm may come from elsewhere than Debian (whose npm conflicts with other builds of
# node): they are asked for only when missing.
need node nodejs
need npm npm
need /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf fonts-dejavu-core
need "/usr/lib/python3/dist-packages/fontTools" python3-fonttools
# The manual's page on the site is groff's HTML, which groff-base lacks.
need /usr/bin/post-grohtml groff
install_missing test_web.sh
PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error

jobs=$(nproc)
if [[ ! -d build/release ]]; then cmake --preset release >/dev/null; fi
cmake --build build/release --target screen_model cursor_query_proxy slow_link -j "$jobs"

cmake --preset web >/dev/null
cmake --build --preset web -j "$jobs"
ctest --preset web -j 2
