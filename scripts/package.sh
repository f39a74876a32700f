#!/usr/bin/env bash
# Builds the Debian package of the Release program for the service at QUILLORA_API_BASE_URL
# (its HTTPS address, compiled in) into build-package/, and checks it.
set -euo pipefail
cd "$(dirname "$0")/.."
origin=${QUILLORA_API_BASE_URL:-}
if ! [[ "$origin" =~ ^https://([A-Za-z0-9.-]+|\[[0-9A-Fa-f:.]+\])(:[0-9]{1,5})?(/[^[:space:]?#]*)?$ ]]; then
  echo "package: QUILLORA_API_BASE_URL must be the report service's HTTPS address (https://host[:port]), not \"$origin\"" >&2
  exit 1
fi
bash scripts/setup.sh
# No precompiled headers: GCC's output from one varies from run to run (its debug location
# lists), so two builds of one commit would differ.
QUILLORA_BUILD_DIR=build-package QUILLORA_BUILD_TYPE=Release QUILLORA_API_BASE_URL="$origin" \
  QUILLORA_CMAKE_ARGS="-DQUILLORA_BUILD_TESTS=OFF -DQUILLORA_BUILD_BENCH=OFF -DQUILLORA_AUTOMATION=OFF -DQUILLORA_DEV_SERVER=OFF -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON" \
  bash scripts/build.sh
bash packaging/linux/make-deb.sh build-package
# Judged as Debian judges packages, and the program's protections (docs/packaging.md).
version=$(bash packaging/linux/package-version.sh)
debs=(build-package/*_"$version"_*.deb)
bash packaging/linux/check-deb.sh "${debs[@]}"
bash packaging/linux/check-hardening.sh build-package build-package/quillora-desktop_"$version"_*.deb
