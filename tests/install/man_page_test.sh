#!/usr/bin/env bash
# The manual page names every subcommand and option that veyractl's help
# shows, so a new command cannot ship undocumented.
set -euo pipefail
veyractl=$1
page=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
text=$(man -l -Tutf8 "$page" 2>/dev/null | col -b 2>/dev/null || sed 's/\\-/-/g' "$page")
commands=$("$veyractl" --help | awk '/^Subcommands:/ {on = 1; next} on && NF {print $1}')
[ -n "$commands" ] || fail "veyractl --help lists no subcommands"
for command in $commands; do
  grep -qw -- "$command" <<<"$text" || fail "the manual page lacks the subcommand $command"
  for option in $("$veyractl" "$command" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
    grep -q -- "$option" <<<"$text" || fail "the manual page lacks $option of $command"
  done
done
for option in $("$veyractl" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
  grep -q -- "$option" <<<"$text" || fail "the manual page lacks $option"
done
echo "every subcommand and option of veyractl is in the manual page"
