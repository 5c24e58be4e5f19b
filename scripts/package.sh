#!/usr/bin/env bash
# Builds the Debian package: build/veyracontrol_<version>_amd64.deb.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
veyra_ensure_packages
veyra_build
dir="${VEYRA_BUILD_DIR:-build}"
(cd "$dir" && cpack -G DEB -B "$PWD/package" >/dev/null)
deb=$(ls "$dir"/package/veyracontrol_*_amd64.deb)
mv -f "$deb" "$dir/"
rm -rf "$dir/package"
echo "$dir/$(basename "$deb")"
