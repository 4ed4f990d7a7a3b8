#!/bin/sh
# Runs a command inside a runtime tree (a Debian tree made by
# tests/runtime_matrix.sh) with chroot, in a mount namespace of its own: the
# tree, read-only, sees /proc, /dev, /sys, an empty /tmp and each shared folder
# at its own path, and the command starts in the caller's working folder. No
# mount outlives the command and nothing it does changes the cached tree.
# Usage: run_in_tree.sh ROOT [SHARED...] -- COMMAND [ARG...]
set -eu
if [ "${1:-}" != --in-namespace ]; then
  exec unshare --mount --propagation private -- "$0" --in-namespace "$@"
fi
shift
root=$1
shift
mount --bind "$root" "$root"
mount -o remount,bind,ro "$root"
mount -t proc proc "$root/proc"
mount --rbind /dev "$root/dev"
mount --rbind /sys "$root/sys"
mount -t tmpfs tmpfs "$root/tmp"
while [ "$1" != -- ]; do
  # Below /tmp the mount point is made on the tmpfs; elsewhere the tree has it.
  case $1 in /tmp/*) mkdir -p "$root$1" ;; esac
  mount --bind "$1" "$root$1"
  shift
done
shift
exec chroot "$root" /usr/bin/env --chdir="$PWD" "$@"
