#!/usr/bin/env bash
# Judges a built package as Debian does: lintian (pedantic; any error or warning fails), and its
# desktop entry and AppStream record by desktop-file-validate and appstreamcli (offline).
# Usage: check-deb.sh PACKAGE.deb… (the program's package and its debug symbols)
set -euo pipefail
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
for deb in "$@"; do dpkg-deb -x "$deb" "$root"; done
entries=("$root"/usr/share/applications/*.desktop)
records=("$root"/usr/share/metainfo/*.metainfo.xml)
[ -f "${entries[0]}" ] && [ -f "${records[0]}" ] || { echo "check-deb: no desktop entry or AppStream record" >&2; exit 1; }
desktop-file-validate "${entries[@]}"
appstreamcli validate --no-net --pedantic "${records[@]}"
# lintian warns when run as root (CI is), which is not about the package.
lintian --pedantic --display-info --fail-on error,warning "$@" 2> >(grep -v '^running with root privileges is not recommended!$' >&2)
