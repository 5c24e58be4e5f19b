#!/usr/bin/env bash
# Redraws the README's pictures: docs/main-window.png, the main window after a
# scan of simulated readers, and docs/enroll-dialog.png, the Enroll dialog
# after a fingerprint enrolment on a simulated USB reader.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
veyra_ensure_packages
veyra_build --target veyra-screenshot veyra-enroll-screenshot
QT_QPA_PLATFORM=offscreen "${VEYRA_BUILD_DIR:-build}/bin/veyra-screenshot" docs/main-window.png
echo "wrote docs/main-window.png"
QT_QPA_PLATFORM=offscreen "${VEYRA_BUILD_DIR:-build}/bin/veyra-enroll-screenshot" docs/enroll-dialog.png
echo "wrote docs/enroll-dialog.png"
