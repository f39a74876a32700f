#!/usr/bin/env bash
# A stranger's first hour on stock Debian 12 or 13, run by hand (not by the test command), as
# root. Builds a clean root of the release with debootstrap, copies a clean clone of this
# checkout's HEAD in and runs the README's two commands there: `bash scripts/run.sh` until its
# window shows the first screen, then `bash scripts/test.sh` (on a loopback network of its own,
# so that its servers and displays meet no one else's).
# With --package: builds the package in such a root (`make package`), installs it with apt-get
# into a second clean root and starts the installed program until its window shows the first
# screen. Then it removes the package (purge) and checks that none of its files is left; with
# --old, it checks in that root that apt takes the package as an upgrade of the earlier build
# and refuses to go back (packaging/linux/check-upgrade.sh).
# The windows go to an Xvfb of this machine whose socket alone is shared with the root; the
# screenshots are left in the work folder.
#
#   scripts/check-fresh-debian.sh [--release bookworm|trixie] [--package] [--deb FILE]
#                                 [--old FILE] [--work DIR] [--ccache DIR] [--api URL]
#     --release R   the Debian release: bookworm (12, the default) or trixie (13)
#     --work DIR    the roots and screenshots (default /var/tmp/quillora-fresh-debian/RELEASE);
#                   the debootstrapped base is kept there and copied afresh for every run
#     --deb FILE    with --package: install this package rather than build one
#     --old FILE    with --package: an earlier commit's package of the same release
#     --ccache DIR  lend the root this compiler cache (the default is a cold one)
#     --api URL     the service origin the package is built for (default https://api.example.com.br)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
here="$repo/scripts/fresh-debian"
source "$here/chroot-lib.sh"

usage="usage: $0 [--release bookworm|trixie] [--package] [--deb FILE] [--old FILE] [--work DIR] [--ccache DIR] [--api URL]"
release=bookworm mode=commands work="" deb="" old="" ccache_dir="" api=https://api.example.com.br
while [ $# -gt 0 ]; do
  case "$1" in
    --release) release=$2; shift ;;
    --package) mode=package ;;
    --deb) deb=$(realpath "$2"); shift ;;
    --old) old=$(realpath "$2"); shift ;;
    --work) work=$2; shift ;;
    --ccache) ccache_dir=$(realpath "$2"); shift ;;
    --api) api=$2; shift ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
  shift
done
case "$release" in
  bookworm | trixie) ;;
  *) echo "check-fresh-debian: the release is bookworm or trixie, not \"$release\"" >&2; exit 2 ;;
esac
[ -n "$work" ] || work=/var/tmp/quillora-fresh-debian/$release
mkdir -p "$work"
work=$(realpath "$work")
log() { echo "fresh-debian: $*"; }
# Two checks of one kind in one work folder would each remove the other's root, killing what
# runs in it; the second is refused while the first holds the lock.
exec {lock_fd}>"$work/.check-$mode.lock"
flock -n "$lock_fd" || { log "a $mode check already runs in $work"; exit 1; }

host_tools
make_base "$work/base"
start_display "$work"
trap 'stop_all' EXIT

# The README's first command: setup, build and the window against the service double.
check_commands() {
  local root="$work/root"
  fresh_root "$work/base" "$root"
  clone_into "$root"
  share_display "$root"
  log "1/2 bash scripts/run.sh (until the window shows its first screen)"
  in_root_background "$root" "$work/run.log" 'cd /root/quillora && bash scripts/run.sh'
  if wait_for_window "$work/run-sh.png" "$work/run.log"; then
    log "1/2 bash scripts/run.sh: the window showed its first screen ($work/run-sh.png)"
  else
    log "1/2 bash scripts/run.sh: FAILED (log: $work/run.log)"
    return 1
  fi
  stop_background
  log "2/2 bash scripts/test.sh (log: $work/test.log)"
  local rc=0
  in_root_isolated "$root" "$work/test.log" 'cd /root/quillora && bash scripts/test.sh' || rc=$?
  tail -n 15 "$work/test.log"
  if [ "$rc" -eq 0 ]; then log "2/2 bash scripts/test.sh: passed"; else log "2/2 bash scripts/test.sh: FAILED ($rc)"; fi
  return "$rc"
}

# The package: built in one clean root, installed with its dependencies into another.
check_package() {
  if [ -z "$deb" ]; then
    local builder="$work/root-build"
    fresh_root "$work/base" "$builder"
    clone_into "$builder"
    log "building the package in a clean root (log: $work/package-build.log)"
    in_root "$builder" "$work/package-build.log" \
      "cd /root/quillora && bash scripts/setup.sh && make package QUILLORA_API_BASE_URL=$api"
    deb=$(ls "$builder"/root/quillora/build-package/quillora-desktop_*_amd64.deb)
    cp "$deb" "$work/"
    deb="$work/$(basename "$deb")"
    unmount_root "$builder"
  fi
  local root="$work/root-install"
  fresh_root "$work/base" "$root"
  cp "$deb" "$root/root/"
  log "apt-get install ./$(basename "$deb") in a clean root (log: $work/package-install.log)"
  in_root "$root" "$work/package-install.log" \
    "cd /root && apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y ./$(basename "$deb")"
  grep -E '^(Setting up|The following NEW)' "$work/package-install.log" | tail -n 3 || true
  local entry="$root/usr/share/applications/com.quillora.desktop.desktop"
  [ -f "$entry" ] || { log "FAILED: the desktop entry was not installed"; return 1; }
  share_display "$root"
  log "starting the installed program"
  in_root_background "$root" "$work/package-run.log" 'exec quillora-desktop'
  if ! wait_for_window "$work/package.png" "$work/package-run.log"; then
    log "package: FAILED, the installed program showed no first screen (log: $work/package-run.log)"
    return 1
  fi
  # The running window is matched to its desktop entry by its class.
  local wanted class
  wanted=$(sed -n 's/^StartupWMClass=//p' "$entry")
  class=$(window_class)
  if [ "$class" != "$wanted" ]; then
    log "package: FAILED, the window's class is \"$class\", the entry's StartupWMClass \"$wanted\""
    return 1
  fi
  log "package: installed with its dependencies; the window (class $class) showed its first screen ($work/package.png)"
  stop_background

  # Removed without a trace: none of the files it installed is left (the folders it shares
  # with other packages stay).
  local package
  package=$(dpkg-deb -f "$deb" Package)
  log "apt-get purge $package (log: $work/package-remove.log)"
  in_root "$root" "$work/package-remove.log" \
    "dpkg-query -L $package >/root/installed.list && DEBIAN_FRONTEND=noninteractive apt-get purge -y $package &&
     ! dpkg -s $package >/dev/null 2>&1 &&
     while read -r path; do [ -d \"\$path\" ] || [ ! -e \"\$path\" ] || echo \"left: \$path\"; done </root/installed.list" ||
    { log "package: FAILED to remove (log: $work/package-remove.log)"; return 1; }
  if grep -q '^left: ' "$work/package-remove.log"; then
    grep '^left: ' "$work/package-remove.log"
    log "package: FAILED, files left after apt-get purge"
    return 1
  fi
  log "package: removed, no file of it left"
  [ -n "$old" ] || return 0
  cp "$old" "$root/root/"
  cp "$repo/packaging/linux/check-upgrade.sh" "$root/root/"
  log "upgrade from $(basename "$old") (log: $work/package-upgrade.log)"
  if ! in_root "$root" "$work/package-upgrade.log" \
    "cd /root && bash check-upgrade.sh ./$(basename "$old") ./$(basename "$deb")"; then
    cat "$work/package-upgrade.log"
    log "package: FAILED, the upgrade check"
    return 1
  fi
  sed -n 's/^check-upgrade: //p' "$work/package-upgrade.log"
}

if [ "$mode" = package ]; then check_package; else check_commands; fi
