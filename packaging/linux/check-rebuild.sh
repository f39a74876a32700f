#!/usr/bin/env bash
# Builds the package of the checkout's commit a second time, from a clean clone elsewhere, under
# another umask and time zone, and checks that both packages are bit-identical to those
# `make package` wrote into build-package/. Run after `make package`, with the same
# QUILLORA_API_BASE_URL, on a checkout with nothing uncommitted. It compiles the program
# again into an empty compiler cache: minutes, so it is not in the test command. A package that
# differs is kept in build-package/rebuilt/ for diffoscope.
set -euo pipefail
cd "$(dirname "$0")/../.."
[ -n "${QUILLORA_API_BASE_URL:-}" ] || { echo "check-rebuild: set QUILLORA_API_BASE_URL as for make package" >&2; exit 1; }
[ -z "$(git status --porcelain --untracked-files=no)" ] ||
  { echo "check-rebuild: the checkout has uncommitted changes; its package is not its commit's" >&2; exit 1; }
version=$(bash packaging/linux/package-version.sh)
first=(build-package/*_"${version}"_*.deb)
[ -f "${first[0]}" ] || { echo "check-rebuild: no package of $version in build-package/; run make package" >&2; exit 1; }
other=$(mktemp -d /var/tmp/quillora-rebuild.XXXXXX)
trap 'rm -rf "$other"' EXIT
git clone -q . "$other/checkout"
# The same lockfile's modules: the second build needs no network.
ln -s "$PWD/ui/node_modules" "$other/checkout/ui/node_modules"
# Compiled anew into an empty cache of its own: an object of the shared cache would repeat the
# first build's, so the compiler's own output would go unchecked. Not without ccache: ccache
# hands the compiler relative source names and a PCH option of its own, which the debug
# information records, so every build goes through it.
(cd "$other/checkout" && umask 0002 && TZ=Pacific/Chatham CCACHE_DIR="$other/ccache" bash scripts/package.sh)
status=0
for deb in "${first[@]}"; do
  if cmp -s "$deb" "$other/checkout/$deb"; then
    echo "check-rebuild: $(basename "$deb") is bit-identical"
  else
    mkdir -p build-package/rebuilt
    cp "$other/checkout/$deb" build-package/rebuilt/
    echo "check-rebuild: $(basename "$deb") differs: diffoscope $deb build-package/rebuilt/$(basename "$deb")" >&2
    status=1
  fi
done
exit $status
