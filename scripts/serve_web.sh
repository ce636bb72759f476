#!/usr/bin/env bash
# Builds the web page (the web preset) and serves build/web/site on
# http://${HOST:-127.0.0.1}:${PORT:-8000}/ until Ctrl-C. HOST=0.0.0.0 serves
# it to other machines too (a container's published port). Needs Debian's
# emscripten, fonts-dejavu-core, python3-fonttools and groff, and node with npm;
# the terminal widget comes from the npm lock file, without the test's
# browser driver.
set -euo pipefail
cd "$(dirname "$0")/.."
host=${HOST:-127.0.0.1}
port=${PORT:-8000}
[[ -d node_modules/@xterm/xterm ]] || npm ci --omit=dev --no-audit --no-fund
cmake --preset web >/dev/null
cmake --build --preset web -j "$(nproc)"
echo "serving the page on http://$host:$port/"
exec python3 -m http.server --bind "$host" --directory build/web/site "$port"
