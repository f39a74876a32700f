#!/usr/bin/env bash
# Checks that apt orders two builds as their commits: OLD.deb (an earlier commit's package)
# installed, `apt-get install -y ./NEW.deb` upgrades it, and `apt-get install -y ./OLD.deb`
# then stops rather than downgrade. It installs and removes the package, so run it as root in
# a root made for the purpose (scripts/check-fresh-debian.sh makes one).
# Usage: check-upgrade.sh OLD.deb NEW.deb
set -euo pipefail
old=$(realpath "$1")
new=$(realpath "$2")
package=$(dpkg-deb -f "$new" Package)
export DEBIAN_FRONTEND=noninteractive
apt() { apt-get -o DPkg::Lock::Timeout=900 -q "$@"; }
trap 'apt remove --purge -y "$package" >/dev/null 2>&1 || true' EXIT
apt install -y --no-install-recommends "$old" >/dev/null
apt install -y --no-install-recommends "$new" >/dev/null
installed=$(dpkg-query -W -f='${Version}' "$package")
[ "$installed" = "$(dpkg-deb -f "$new" Version)" ] ||
  { echo "check-upgrade: $new did not replace $(dpkg-deb -f "$old" Version)" >&2; exit 1; }
echo "check-upgrade: $(dpkg-deb -f "$old" Version) upgraded to $installed"
if apt install -y --no-install-recommends "$old" >"${TMPDIR:-/tmp}/check-upgrade.log" 2>&1; then
  echo "check-upgrade: the older $(dpkg-deb -f "$old" Version) replaced $installed without asking" >&2
  exit 1
fi
grep -q 'downgraded' "${TMPDIR:-/tmp}/check-upgrade.log" ||
  { cat "${TMPDIR:-/tmp}/check-upgrade.log" >&2; exit 1; }
echo "check-upgrade: apt asks before downgrading to $(dpkg-deb -f "$old" Version)"
