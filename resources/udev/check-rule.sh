#!/bin/sh
# Runs udev's own rule engine (udevadm test) on the reader's rule against a
# made-up sysfs tree: a USB reader with ids 1234:5678, its SCSI generic node
# sg2 and its block device sdb, and an ordinary USB stick with sg3. Everything
# happens in a private mount namespace over temporary directories, so nothing
# of the machine's /sys, /dev, /run or rules is touched.
# Needs root (for the namespace), udevadm and a C compiler: udev accepts only
# a sysfs file system, so a small preload library reports the tree as one.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

link() {  # link <dir> <target under the tree>: the device's subsystem link
  ln -s "$(realpath -m --relative-to="$1" "$work/sys/$2")" "$1/subsystem"
}
usb_drive() {  # usb_drive <port> <vendor> <product> <host> <sg> <block>
  u=$work/sys/devices/pci0000:00/0000:00:14.0/usb1/$1
  mkdir -p "$u" && link "$u" bus/usb
  printf 'DEVTYPE=usb_device\nDRIVER=usb\n' >"$u/uevent"
  echo "$2" >"$u/idVendor"; echo "$3" >"$u/idProduct"; echo unknown >"$u/removable"
  i=$u/$1:1.0; mkdir -p "$i" && link "$i" bus/usb
  printf 'DEVTYPE=usb_interface\nDRIVER=usb-storage\n' >"$i/uevent"
  h=$i/host$4; mkdir -p "$h" && link "$h" bus/scsi; echo DEVTYPE=scsi_host >"$h/uevent"
  t=$h/target$4:0:0; mkdir -p "$t" && link "$t" bus/scsi; echo DEVTYPE=scsi_target >"$t/uevent"
  d=$t/$4:0:0:0; mkdir -p "$d" && link "$d" bus/scsi; printf 'DEVTYPE=scsi_device\nDRIVER=sd\n' >"$d/uevent"
  g=$d/scsi_generic/$5; mkdir -p "$g" && link "$g" class/scsi_generic
  minor=${5#sg}; printf 'MAJOR=21\nMINOR=%s\nDEVNAME=%s\n' "$minor" "$5" >"$g/uevent"; echo "21:$minor" >"$g/dev"
  b=$d/block/$6; mkdir -p "$b" && link "$b" class/block
  printf 'MAJOR=8\nMINOR=16\nDEVNAME=%s\nDEVTYPE=disk\n' "$6" >"$b/uevent"; echo 8:16 >"$b/dev"; echo 1 >"$b/removable"
  echo "${g#"$work/sys"}"
}

mkdir -p "$work/sys/bus/usb" "$work/sys/bus/scsi" "$work/sys/class/scsi_generic" "$work/sys/class/block" \
  "$work/rules" "$work/dev" "$work/run"
reader=$(usb_drive 1-1 1234 5678 6 sg2 sdb)
stick=$(usb_drive 1-2 0781 5567 7 sg3 sdc)
sed 's/VVVV/1234/; s/PPPP/5678/' "$here/60-veyra-reader.rules" >"$work/rules/60-veyra-reader.rules"

cat >"$work/fakesysfs.c" <<'C'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#define AS_SYSFS(name, arg, type)                                  \
  int name(arg a, type *buf) {                                     \
    static int (*real)(arg, type *);                               \
    if (!real) real = (int (*)(arg, type *))dlsym(RTLD_NEXT, #name); \
    int r = real(a, buf);                                          \
    if (r == 0) buf->f_type = SYSFS_MAGIC;                         \
    return r;                                                      \
  }
AS_SYSFS(fstatfs, int, struct statfs)
AS_SYSFS(statfs, const char *, struct statfs)
AS_SYSFS(fstatfs64, int, struct statfs64)
AS_SYSFS(statfs64, const char *, struct statfs64)
C
cc -shared -fPIC -o "$work/fakesysfs.so" "$work/fakesysfs.c" -ldl

# The rule's lines that udevadm test reports for one device.
rule_lines() {
  unshare -m sh -c '
    mount --bind "$1/sys" /sys && mount --bind "$1/rules" /etc/udev/rules.d &&
    mount --bind "$1/dev" /dev && mount --bind "$1/run" /run &&
    LD_PRELOAD="$1/fakesysfs.so" udevadm test --action=add "/sys$2" 2>&1' sh "$work" "$1" |
    grep '60-veyra-reader.rules:[0-9]' || true
}

failed=0
check() {  # check <what> <device> <expected lines, "" for none>
  got=$(rule_lines "$2" | sed 's/^[^ ]* [^ ]* //' | tr '\n' ' ')
  if [ "$got" = "$3" ]; then echo "ok: $1"; else echo "FAILED: $1: got '$got', expected '$3'"; failed=1; fi
}
plugdev=$(getent group plugdev | cut -d: -f3)
check "the reader's sg node gets group plugdev, mode 0660" "$reader" "GROUP $plugdev MODE 0660 "
check "a USB stick's sg node is left alone" "$stick" ""
check "the reader's block device is left alone" "$(dirname "$(dirname "$reader")")/block/sdb" ""
exit $failed
