#!/usr/bin/env bash
# Prints the package version of the checkout's commit: <program version>+<commit count>~deb<release>,
# e.g. 0.1.0+438~deb12. The count grows with every commit, so each build sorts above every
# earlier one (0.1.0 and 0.1.0~deb12 of the first packages included); the release suffix keeps
# one commit's Debian 12 build below its Debian 13 one. A shallow clone counts only the commits
# it holds, which would order a build below older ones: it is refused unless
# QUILLORA_SHALLOW_CLONE_OK=1 (a package that is only checked, never installed).
set -euo pipefail
cd "$(dirname "$0")/../.."
program_version=$(sed -n 's/^inline constexpr std::string_view kVersion = "\(.*\)";$/\1/p' \
  host/src/shell/identity/app_identity.hpp)
[ -n "$program_version" ] || { echo "package-version: kVersion not found" >&2; exit 1; }
if ! count=$(git rev-list --count HEAD 2>/dev/null); then
  echo "package-version: the version is the commit count; build from a git clone" >&2
  exit 1
fi
if [ "$(git rev-parse --is-shallow-repository)" = true ] && [ "${QUILLORA_SHALLOW_CLONE_OK:-}" != 1 ]; then
  echo "package-version: the clone is shallow, so its commit count ($count) is not the version; run git fetch --unshallow" >&2
  exit 1
fi
release=$(. /etc/os-release && echo "${VERSION_ID:-}")
if ! [[ "$release" =~ ^[0-9]+$ ]]; then
  echo "package-version: build on a Debian release (/etc/os-release has no numeric VERSION_ID)" >&2
  exit 1
fi
echo "$program_version+$count~deb$release"
