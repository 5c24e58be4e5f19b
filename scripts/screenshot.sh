#!/usr/bin/env bash
# Redraws docs/main-window.png: the main window after a scan of simulated readers.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
veyra_ensure_packages
veyra_build --target veyra-screenshot
QT_QPA_PLATFORM=offscreen "${VEYRA_BUILD_DIR:-build}/bin/veyra-screenshot" docs/main-window.png
echo "wrote docs/main-window.png"
