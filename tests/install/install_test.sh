#!/usr/bin/env bash
# Installs the build into a DESTDIR and runs the installed programs there:
# the language modules must come from the installation, not the build tree.
set -euo pipefail
build=$1
work=$(mktemp -d)
sim_pid=""
console_pid=""
cleanup() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true
  [ -n "$console_pid" ] && kill "$console_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null
bin="$work/root/usr/bin"
modules="$work/root/usr/lib/veyracontrol"
for f in "$bin/VeyraControl" "$bin/veyractl" "$bin/veyra-reader-sim" "$modules/ResDll_Eng.Dll" "$modules/ResDll_Ger.Dll"; do
  [ -f "$f" ] || fail "$f is not installed"
done
# Nothing installed may point back into the build tree.
for f in "$bin"/*; do
  if readelf -d "$f" | grep -E 'RPATH|RUNPATH' | grep -q "$build"; then fail "$f keeps a run path into the build tree"; fi
done

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
cd "$work"  # never the build tree as the current folder either

"$bin/veyractl" --version | grep -q '^veyractl [0-9]' || fail "veyractl --version"
"$bin/veyractl" --version | grep -q '^Berkeley DB 5\.3' || fail "veyractl --version names the store engine"
"$bin/VeyraControl" --version | grep -q "^Qt 6\." || fail "VeyraControl --version names Qt"
"$bin/veyractl" --version | grep -q "^Qt 6\." || fail "veyractl --version names Qt"
"$bin/veyra-reader-sim" --version | grep -q '^veyra-reader-sim [0-9]' || fail "veyra-reader-sim --version"

"$bin/veyractl" --debug devices 2>"$work/devices.err" >/dev/null || fail "veyractl devices"
grep -qF "$bin/../lib/veyracontrol/ResDll_Eng.Dll" "$work/devices.err" ||
  fail "the language module was not loaded from the installation: $(cat "$work/devices.err")"

"$bin/veyra-reader-sim" --port COM1 --reader id=1,password=1234 >/dev/null 2>&1 &
sim_pid=$!
for _ in $(seq 1 200); do
  [ -L "$XDG_CONFIG_HOME/VeyraControl/ports/COM1" ] && break
  kill -0 "$sim_pid" 2>/dev/null || fail "the simulator ended"
  read -r -t 0.05 <> <(:) || true
done
[ -L "$XDG_CONFIG_HOME/VeyraControl/ports/COM1" ] || fail "the simulator did not link COM1"
"$bin/veyractl" add --name Door --id 1 --port COM1 --baud 115200 --password 1234 >/dev/null
"$bin/veyractl" scan --json >"$work/scan.json" || fail "veyractl scan"
grep -q '"online": *true' "$work/scan.json" || fail "the simulated reader is not on-line: $(cat "$work/scan.json")"

# The console gets as far as its password window: its module comes from the
# installation and no error line follows.
QT_QPA_PLATFORM=offscreen "$bin/VeyraControl" 2>"$work/console.err" &
console_pid=$!
for _ in $(seq 1 600); do
  grep -qF "lib/veyracontrol/ResDll_Eng.Dll" "$work/console.err" && break
  kill -0 "$console_pid" 2>/dev/null || fail "the console ended: $(cat "$work/console.err")"
  read -r -t 0.05 <> <(:) || true
done
grep -qF "$bin/../lib/veyracontrol/ResDll_Eng.Dll" "$work/console.err" ||
  fail "the console did not load its module from the installation: $(cat "$work/console.err")"
kill -0 "$console_pid" 2>/dev/null || fail "the console ended before its password window"
if grep -q "Last Error" "$work/console.err"; then fail "the console reported: $(cat "$work/console.err")"; fi
echo "installed programs run from $work/root/usr"
