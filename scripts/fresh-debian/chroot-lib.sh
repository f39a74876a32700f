# Sourced by scripts/check-fresh-debian.sh: clean Debian roots, the commands run in them, and
# the display their windows go to. Uses $work, $repo, $here, $ccache_dir, $release and log() of
# the caller.

mounted_roots=()
bg_pid=""
display_pid=""
display_number=""
screen_file=""
# A root login's environment; Node reads the system's web roots only when told to, as it is
# told on this machine.
root_env=(env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin TERM=dumb)
[ -z "${NODE_EXTRA_CA_CERTS:-}" ] || root_env+=(NODE_EXTRA_CA_CERTS=/etc/ssl/certs/ca-certificates.crt)

host_tools() {
  local missing=()
  command -v debootstrap >/dev/null || missing+=(debootstrap)
  command -v Xvfb >/dev/null || missing+=(xvfb)
  command -v xwininfo >/dev/null || missing+=(x11-utils)
  [ -x /usr/bin/python3 ] || missing+=(python3)
  if [ ${#missing[@]} -gt 0 ]; then
    log "installing ${missing[*]} on this machine"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
  fi
}

# The debootstrapped release, made once; every run copies it. Its sources are those of an
# installed system of that release (with the updates and the security archive); an installed
# system also has the web roots, which npm needs.
make_base() {
  local base=$1
  [ -f "$base/.quillora-base" ] && return 0
  if [ ! -f "$base/etc/debian_version" ]; then
    log "debootstrap $release into $base (log: $work/debootstrap.log)"
    debootstrap --include=ca-certificates "$release" "$base" http://deb.debian.org/debian \
      >"$work/debootstrap.log" 2>&1
  fi
  cat >"$base/etc/apt/sources.list" <<EOF
deb http://deb.debian.org/debian $release main
deb http://deb.debian.org/debian $release-updates main
deb http://deb.debian.org/debian-security $release-security main
EOF
  touch "$base/.quillora-base"
}

fresh_root() {
  local base=$1 root=$2
  unmount_root "$root"
  # Never remove through a mount that is still there (the lent compiler cache, /sys).
  if findmnt -rn -o TARGET | grep -qE "^$root(/|$)"; then
    log "$root still has mounts; not removing it"
    exit 1
  fi
  rm -rf --one-file-system "$root"
  cp -a "$base" "$root"
  rm -f "$root/.quillora-base"
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  # This machine may reach the registries through certificate authorities of its own network
  # (/usr/local/share/ca-certificates): the root trusts them as well, as the machine does.
  if compgen -G "/usr/local/share/ca-certificates/*.crt" >/dev/null; then
    cp /usr/local/share/ca-certificates/*.crt "$root/usr/local/share/ca-certificates/"
    chroot "$root" /usr/sbin/update-ca-certificates >/dev/null 2>&1
  fi
  mount -t proc proc "$root/proc"
  mount --rbind /sys "$root/sys"
  mount --make-rslave "$root/sys"
  mount --bind /dev/pts "$root/dev/pts"
  mount -t tmpfs -o mode=1777 shm "$root/dev/shm"
  if [ -n "$ccache_dir" ]; then
    mkdir -p "$root/root/.cache/ccache"
    mount --bind "$ccache_dir" "$root/root/.cache/ccache"
  fi
  mounted_roots+=("$root")
}

clone_into() {
  git clone -q --no-local "$repo" "$1/root/quillora"
  log "cloned $(git -C "$1/root/quillora" log -1 --format='%h %s')"
}

# Every process whose root is this folder, then every mount under it. A process that entered
# the root (enter-root.sh) names its root "/", so it is known by the root's device and inode.
unmount_root() {
  local root=$1 link pid here
  [ -d "$root" ] || return 0
  here=$(stat -c %d:%i "$root")
  for link in /proc/[0-9]*/root; do
    pid=${link#/proc/}
    pid=${pid%/root}
    [ "$(stat -L -c %d:%i "$link" 2>/dev/null)" = "$here" ] && kill -KILL "$pid" 2>/dev/null || true
  done
  { findmnt -rn -o TARGET | grep -E "^$root(/|$)" || true; } | sort -r | while read -r target; do
    umount "$target" 2>/dev/null || umount -l "$target"
  done
}

# An Xvfb of this machine on a display no one uses; its screen is a file (-fbdir).
start_display() {
  local n
  for n in $(seq 150 250); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || break
  done
  display_number=$n
  mkdir -p "$1/screen-$n"
  screen_file="$1/screen-$n/Xvfb_screen0"
  Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp -fbdir "$1/screen-$n" >"$1/xvfb-$n.log" 2>&1 &
  display_pid=$!
  local waited=0
  until [ -S "/tmp/.X11-unix/X$n" ]; do
    kill -0 "$display_pid" 2>/dev/null || { log "Xvfb did not start: $(cat "$1/xvfb-$n.log")"; exit 1; }
    sleep 0.2
    waited=$((waited + 1))
    [ "$waited" -lt 150 ] || { log "Xvfb did not open its socket"; exit 1; }
  done
  export DISPLAY=":$n"
}

# Only that display's socket goes into the root, and its lock, so that the root's own
# `xvfb-run -a` picks another number.
share_display() {
  local root=$1
  mkdir -p "$root/tmp/.X11-unix"
  chmod 1777 "$root/tmp/.X11-unix"
  touch "$root/tmp/.X11-unix/X$display_number"
  mount --bind "/tmp/.X11-unix/X$display_number" "$root/tmp/.X11-unix/X$display_number"
  printf '%10d\n' "$display_pid" >"$root/tmp/.X$display_number-lock"
}

in_root() {
  local root=$1 output=$2 command=$3
  "$here/enter-root.sh" "$root" "${root_env[@]}" /bin/bash -c "$command" >"$output" 2>&1
}

in_root_background() {
  local root=$1 output=$2 command=$3
  setsid "$here/enter-root.sh" "$root" "${root_env[@]}" "DISPLAY=$DISPLAY" /bin/bash -c "$command" \
    >"$output" 2>&1 &
  bg_pid=$!
}

# On a network namespace of its own with only a loopback interface: the test command's
# servers and displays cannot meet those of other work on this machine.
in_root_isolated() {
  local root=$1 output=$2 command=$3
  "$here/enter-root.sh" "$root" --net "${root_env[@]}" /bin/bash -c "$command" >"$output" 2>&1
}

stop_background() {
  [ -n "$bg_pid" ] || return 0
  kill -TERM -- "-$bg_pid" 2>/dev/null || true
  local waited=0
  while kill -0 "$bg_pid" 2>/dev/null && [ "$waited" -lt 100 ]; do
    sleep 0.1
    waited=$((waited + 1))
  done
  kill -KILL -- "-$bg_pid" 2>/dev/null || true
  wait "$bg_pid" 2>/dev/null || true
  bg_pid=""
}

stop_all() {
  stop_background
  local root
  for root in "${mounted_roots[@]}"; do unmount_root "$root"; done
  [ -z "$display_pid" ] || kill "$display_pid" 2>/dev/null || true
}

main_window() {
  xwininfo -root -children 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) "Quillora": .*/\1/p' | head -n 1
}

window_class() {
  xprop -id "$(main_window)" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "\([^"]*\)".*/\1/p'
}

# Waits, as long as the program in the background runs, until its window "Quillora" is mapped
# and its screen has settled on a drawn page: the same picture (or one of two, for a blinking
# caret) over ten polls a second apart, with many colours where an empty web view has one or
# two. Then leaves the screenshot.
wait_for_window() {
  local png=$1 output=$2 window now last="" before="" settled=0 colours
  while kill -0 "$bg_pid" 2>/dev/null; do
    window=$(main_window)
    if [ -n "$window" ] && xwininfo -id "$window" | grep -q 'Map State: IsViewable'; then
      now=$(md5sum <"$screen_file")
      if [ "$now" = "$last" ] || [ "$now" = "$before" ]; then settled=$((settled + 1)); else settled=0; fi
      [ "$now" = "$last" ] || { before=$last; last=$now; }
      if [ "$settled" -ge 10 ]; then
        colours=$(/usr/bin/python3 "$here/xwd_to_png.py" "$screen_file" "$png")
        [ "$colours" -lt 64 ] || return 0
        settled=0
      fi
    fi
    sleep 1
  done
  tail -n 20 "$output"
  return 1
}
