#!/usr/bin/env bash
# Checks that the packaged program is built with Debian's protections: hardening-check on the
# installed binary (PIE, stack protector, _FORTIFY_SOURCE's checked calls, RELRO, immediate
# binding), and nm on the project's own archives of BUILD_DIR, since the statically linked
# Boost.URL alone would make the binary look protected.
# Usage: check-hardening.sh BUILD_DIR PACKAGE.deb
set -euo pipefail
build_dir=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$2" "$root"
# Control flow integrity is reported, not required: the linker marks the program only when
# every object it links is marked, and Debian 12's C start files and Boost.URL archive are not.
hardening-check --nocfprotection "$root"/usr/bin/*
unprotected=()
checked=0
for archive in $(find "$build_dir/host" -name 'libquillora_*.a' | sort); do
  undefined=$(nm --undefined-only "$archive" 2>/dev/null)
  grep -qw __stack_chk_fail <<<"$undefined" || unprotected+=("$archive (no stack protector)")
  checked=$((checked + $(grep -cE ' __[a-z_]+_chk$' <<<"$undefined" || true)))
done
[ "$(find "$build_dir/host" -name 'libquillora_*.a' | wc -l)" -gt 0 ] ||
  { echo "check-hardening: no project archives in $build_dir/host" >&2; exit 1; }
if [ ${#unprotected[@]} -gt 0 ] || [ "$checked" -eq 0 ]; then
  printf 'check-hardening: %s\n' "${unprotected[@]}" >&2
  [ "$checked" -gt 0 ] || echo "check-hardening: no _FORTIFY_SOURCE checked call in the project's archives" >&2
  exit 1
fi
echo "check-hardening: every project archive has the stack protector; $checked checked library calls"
