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
# every object it links is marked, and glibc's C start files are not (Debian 12 and 13), nor
# Debian 12's Boost.URL archive.
skip=(--nocfprotection)
# Debian 13's hardening-check also asks for branch protection, which is an arm64 feature
# (BTI, PAC) an amd64 program cannot carry; Debian 12's knows no such check or option.
if [ "$(dpkg --print-architecture)" != arm64 ] && [[ "$(hardening-check --help 2>&1)" == *--nobranchprotection* ]]; then
  skip+=(--nobranchprotection)
fi
hardening-check "${skip[@]}" "$root"/usr/bin/*
# Each object's compiler flags are in its debug information; nm shows the protections at work
# (a data-only archive, as the embedded web roots, calls nothing to protect).
archives=$(find "$build_dir/host" -name 'libquillora_*.a' | sort)
[ -n "$archives" ] || { echo "check-hardening: no project archives in $build_dir/host" >&2; exit 1; }
unprotected=()
guarded=0
checked=0
for archive in $archives; do
  producers=$(readelf --debug-dump=info "$archive" 2>/dev/null | grep -A1 'DW_AT_producer' || true)
  if [ -z "$producers" ] || grep 'DW_AT_producer' <<<"$producers" | grep -qv -- '-fstack-protector-strong'; then
    unprotected+=("$archive")
  fi
  undefined=$(nm --undefined-only "$archive" 2>/dev/null)
  guarded=$((guarded + $(grep -cw __stack_chk_fail <<<"$undefined" || true)))
  checked=$((checked + $(grep -cE ' __[a-z_]+_chk$' <<<"$undefined" || true)))
done
if [ ${#unprotected[@]} -gt 0 ] || [ "$guarded" -eq 0 ] || [ "$checked" -eq 0 ]; then
  printf 'check-hardening: not built with the stack protector: %s\n' "${unprotected[@]}" >&2
  echo "check-hardening: $guarded objects call __stack_chk_fail, $checked checked library calls" >&2
  exit 1
fi
echo "check-hardening: every project object built with the stack protector; $guarded objects guard their stack, $checked checked library calls"
