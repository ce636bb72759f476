#!/usr/bin/env bash
# Installs kavlorn as a user would: cmake --install into a prefix, and the
# Debian package unpacked into a scratch root; runs the installed program
# once with redirected streams and lints the manual page and the package.
set -euo pipefail
cd "$(dirname "$0")/.."
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cmake --preset app >/dev/null
cmake --build build/app -j "$(nproc)"

echo "--- manual page"
groff -ww -z -man man/kavlorn.1

echo "--- cmake --install"
cmake --install build/app --prefix "$scratch/prefix" >/dev/null
test -x "$scratch/prefix/bin/kavlorn"
test -f "$scratch/prefix/share/man/man1/kavlorn.1.gz"

echo "--- Debian package"
(cd build/app && cpack -G DEB >/dev/null)
package=$(ls build/app/kavlorn_*_amd64.deb)
# Debian's policy, checked as Debian checks it: every tag down to the
# pedantic ones fails the stage. The static binary is overridden, with its
# reason, in package/debian/lintian-overrides.
lintian --display-info --pedantic --fail-on error,warning,info,pedantic "$package"
dpkg-deb -x "$package" "$scratch/root"
test -x "$scratch/root/usr/bin/kavlorn"

printf 'Number of points read =  4 \r\nintercept =  1 \r\nslope =      2 \r\n' >"$scratch/want"
for installed in "$scratch/prefix/bin/kavlorn" "$scratch/root/usr/bin/kavlorn"; do
  (cd examples && printf '\r\nline.dat\r\n' | "$installed") >"$scratch/run"
  tail -c "$(wc -c <"$scratch/want")" "$scratch/run" >"$scratch/got"
  if ! cmp -s "$scratch/want" "$scratch/got"; then
    echo "FAIL: $installed gave:"
    od -c "$scratch/run" | tail -5
    exit 1
  fi
  echo "ok   $installed"
done
