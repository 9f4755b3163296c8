#!/bin/sh
# Runs a windowed test program under a virtual X display (Xvfb with Mesa's software OpenGL). Without xvfb-run
# the tests are skipped (exit code 77, which ctest reports as skipped), saying why.
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "xvfb-run is not installed: the windowed tests are skipped (scripts/install-deps.sh installs xvfb)"
  exit 77
fi
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$@"
