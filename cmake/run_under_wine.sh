#!/bin/sh
# Starts one of this project's Windows programs under Wine: in the
# project's scratch prefix unless WINEPREFIX names another, quiet, with no
# display. The test scripts clear the environment, so nothing here may
# depend on it.
root=$(cd "$(dirname "$0")/.." && pwd)
WINEPREFIX=${WINEPREFIX:-$root/build/wine}
WINEDEBUG=${WINEDEBUG:--all}
WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
unset DISPLAY WAYLAND_DISPLAY
exec wine "$@"
