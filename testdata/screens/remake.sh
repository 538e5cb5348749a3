#!/usr/bin/env bash
# Remakes the golden images of the editor's screenshots from the release program (./run.sh builds it):
# the main window at start, and the bars (docked, floating, the edit bar and a fly-out menu).
set -euo pipefail
cd "$(dirname "$0")/../.."
xvfb-run -a -s "-screen 0 1024x768x24" /usr/bin/python3 App/tests/e2e/Smoke.py build/bin/KDW32 \
  testdata/screens/main-window.png build/smoke --update
xvfb-run -a -s "-screen 0 1024x768x24" /usr/bin/python3 App/tests/e2e/Bars.py build/bin/KDW32 \
  testdata/screens build/bars --update
