#!/usr/bin/env bash
# Redraws the README's pictures: the main window after a scan of simulated
# readers, in English (docs/main-window.png) and German (docs/main-window-de.png).
# Other windows for a layout check: build/bin/veyra-screenshot [--german]
#   --window devices|setting|password|about OUTPUT.png
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
veyra_ensure_packages
veyra_build --target veyra-screenshot
shot="${VEYRA_BUILD_DIR:-build}/bin/veyra-screenshot"
QT_QPA_PLATFORM=offscreen "$shot" docs/main-window.png
QT_QPA_PLATFORM=offscreen "$shot" --german docs/main-window-de.png
echo "wrote docs/main-window.png docs/main-window-de.png"
