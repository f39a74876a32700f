#!/usr/bin/env bash
# The test command's package check: the package of BUILD_DIR's Release program (the test
# command's build-release/, built for the service double, so not one to install) written into a
# scratch folder and judged by check-deb.sh. A shallow clone's commit count is no version, but
# a package that is only judged may carry it.
set -euo pipefail
cd "$(dirname "$0")/../.."
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
QUILLORA_SHALLOW_CLONE_OK=1 bash packaging/linux/make-deb.sh "$1" "$out" >/dev/null
bash packaging/linux/check-deb.sh "$out"/*.deb
