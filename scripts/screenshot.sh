#!/usr/bin/env bash
# Redraws the README's pictures: docs/main-window.png, the main window after a
# scan of simulated readers, and docs/transfer-window.png, the Upload/Download
# window in the middle of a transfer to two simulated readers.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
veyra_ensure_packages
veyra_build --target veyra-screenshot veyra-transfer-screenshot
QT_QPA_PLATFORM=offscreen "${VEYRA_BUILD_DIR:-build}/bin/veyra-screenshot" docs/main-window.png
echo "wrote docs/main-window.png"
QT_QPA_PLATFORM=offscreen "${VEYRA_BUILD_DIR:-build}/bin/veyra-transfer-screenshot" docs/transfer-window.png
echo "wrote docs/transfer-window.png"
