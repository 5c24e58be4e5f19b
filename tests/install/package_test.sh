#!/usr/bin/env bash
# Builds the Debian package from the build tree and checks it as a
# distribution would: its files, its dependencies, lintian, the desktop entry.
set -euo pipefail
build=$1
source_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work" >/dev/null)
deb=$(ls "$work"/veyracontrol_*_amd64.deb)
dpkg-deb --info "$deb" >"$work/info"
dpkg-deb --contents "$deb" >"$work/contents"
for dep in libqt6widgets6 libdb5.3++ libc6; do
  grep -q "^ Depends:.*$dep" "$work/info" || fail "Depends lacks $dep: $(grep Depends "$work/info")"
done
for f in usr/bin/VeyraControl usr/bin/veyractl usr/bin/veyra-reader-sim \
  usr/lib/veyracontrol/ResDll_Eng.Dll usr/lib/veyracontrol/ResDll_Ger.Dll \
  usr/share/applications/veyracontrol.desktop usr/share/icons/hicolor/scalable/apps/veyracontrol.svg \
  usr/share/icons/hicolor/48x48/apps/veyracontrol.png usr/share/icons/hicolor/256x256/apps/veyracontrol.png \
  usr/share/man/man1/veyractl.1.gz usr/share/man/man1/veyra-reader-sim.1.gz \
  usr/share/bash-completion/completions/veyractl usr/share/doc/veyracontrol/copyright; do
  grep -q " \./$f\$" "$work/contents" || fail "the package lacks $f"
done
if [ -f "$source_dir/resources/udev/60-veyra-reader.rules" ]; then
  grep -q " \./usr/lib/udev/rules.d/60-veyra-reader.rules\$" "$work/contents" || fail "the package lacks the udev rule"
fi
if grep -q "test_\|bench" "$work/contents"; then fail "test or benchmark programs are packaged"; fi

desktop-file-validate "$source_dir/resources/desktop/veyracontrol.desktop"
lintian --no-tag-display-limit "$deb" >"$work/lintian" 2>&1 || true
cat "$work/lintian"
if grep -q "^E:" "$work/lintian"; then fail "lintian reports errors"; fi
echo "package $(basename "$deb") checked"
