#!/usr/bin/env bash
# Redraws the README's pictures: docs/main-window.png and docs/main-window-de.png,
# the main window after a scan of simulated readers in English and German,
# docs/enroll-dialog.png, the Enroll dialog after a fingerprint enrolment on a
# simulated USB reader, and docs/all-employee-manage.png, the user directory
# with a photo shown, and docs/transfer-window.png, the Upload/Download window
# in the middle of a transfer to two simulated readers. Other windows for a layout check:
#   build/bin/veyra-screenshot [--german] --window devices|setting|password|about OUTPUT.png
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
veyra_ensure_packages
veyra_build --target veyra-screenshot veyra-enroll-screenshot veyra-directory-screenshot veyra-transfer-screenshot
shot="${VEYRA_BUILD_DIR:-build}/bin/veyra-screenshot"
QT_QPA_PLATFORM=offscreen "$shot" docs/main-window.png
QT_QPA_PLATFORM=offscreen "$shot" --german docs/main-window-de.png
echo "wrote docs/main-window.png docs/main-window-de.png"
QT_QPA_PLATFORM=offscreen "${VEYRA_BUILD_DIR:-build}/bin/veyra-enroll-screenshot" docs/enroll-dialog.png
echo "wrote docs/enroll-dialog.png"
QT_QPA_PLATFORM=offscreen "${VEYRA_BUILD_DIR:-build}/bin/veyra-directory-screenshot" docs/all-employee-manage.png
echo "wrote docs/all-employee-manage.png"
QT_QPA_PLATFORM=offscreen "${VEYRA_BUILD_DIR:-build}/bin/veyra-transfer-screenshot" docs/transfer-window.png
echo "wrote docs/transfer-window.png"
