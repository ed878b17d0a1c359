#!/bin/sh
# The real game for 400 frames under Xvfb; its last frame must not be blank.
# Usage: smoke.sh WALKCHAT PNG_COLOURS
set -eu
shot=$(mktemp --suffix=.png)
trap 'rm -f "$shot"' EXIT
xvfb-run -a -s "-screen 0 1024x768x24" "$1" --frames 400 --screenshot "$shot"
"$2" "$shot" 8
