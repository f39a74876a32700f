#!/bin/sh
# enter-root.sh ROOT [--net] COMMAND...
# Runs COMMAND with ROOT as its root the way a booted machine has it: the root of a mount
# namespace of its own (pivot_root), not a chroot, for the kernel lets no chrooted process make
# a user namespace and the web process's sandbox (bwrap) needs one. The mounts under ROOT
# (/proc, /sys, /dev/pts, the display's socket, a lent cache) come along. With --net, COMMAND
# is also on a network namespace of its own with only a loopback interface.
set -eu
root=$1
shift
net=""
if [ "${1:-}" = --net ]; then
  net=--net
  shift
fi
exec unshare --mount --propagation private $net --fork -- /bin/sh -c '
  root=$1 net=$2
  shift 2
  if [ -n "$net" ]; then ip link set lo up || exit 1; fi
  # ROOT bound on itself is a mount that can become "/"; the old root, which pivot_root stacks
  # on it, is then let go. The commands after the pivot are the root'"'"'s own.
  mount --rbind "$root" "$root" && cd "$root" && pivot_root . . && umount -l . && cd / && exec "$@"
' enter-root "$root" "$net" "$@"
