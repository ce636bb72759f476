#!/usr/bin/env bash
# Builds the web page (the web preset) and serves build/web/site on
# http://127.0.0.1:${PORT:-8000}/ until Ctrl-C. Needs Debian's emscripten,
# fonts-dejavu-core, python3-fonttools and groff, and node with npm; the terminal
# widget comes from the npm lock file.
set -euo pipefail
cd "$(dirname "$0")/.."
[[ -d node_modules/@xterm/xterm ]] || PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund
cmake --preset web >/dev/null
cmake --build --preset web -j "$(nproc)"
echo "serving the page on http://127.0.0.1:${PORT:-8000}/"
exec python3 -m http.server --bind 127.0.0.1 --directory build/web/site "${PORT:-8000}"
