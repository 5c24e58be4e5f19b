#!/usr/bin/env bash
# Redraws docs/main-window.png: the main window after a scan of simulated readers;
# docs/all-employee-manage.png: the user directory with a photo shown.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
veyra_ensure_packages
veyra_build --target veyra-screenshot veyra-screenshot-directory
QT_QPA_PLATFORM=offscreen "${VEYRA_BUILD_DIR:-build}/bin/veyra-screenshot" docs/main-window.png
echo "wrote docs/main-window.png"
QT_QPA_PLATFORM=offscreen "${VEYRA_BUILD_DIR:-build}/bin/veyra-screenshot-directory" docs/all-employee-manage.png
echo "wrote docs/all-employee-manage.png"
