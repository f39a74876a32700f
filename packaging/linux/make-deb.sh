#!/usr/bin/env bash
# Stages the built program of BUILD_DIR, its desktop entry and the icons of icons/linux, and
# writes BUILD_DIR/<package>_<version>~deb<release>_<arch>.deb. The package's name, version,
# maintainer and description are the application's identity
# (host/src/shell/identity/app_identity.hpp); the dependencies are those of the binary
# (dpkg-shlibdeps), which make the package one for the release it is built on.
set -euo pipefail
cd "$(dirname "$0")/../.."
build_dir=$(realpath "$1")
binary="$build_dir/host/src/shell/quillora-desktop"
[ -x "$binary" ] || { echo "make-deb: $binary is missing; build it first" >&2; exit 1; }

identity=host/src/shell/identity/app_identity.hpp
field() {
  local value
  value=$(sed -n "s/^inline constexpr std::string_view $1 = \"\(.*\)\";$/\1/p" "$identity")
  [ -n "$value" ] || { echo "make-deb: $1 not found in $identity" >&2; exit 1; }
  printf '%s' "$value"
}
product=$(field kProductName)
version=$(field kVersion)
identifier=$(field kIdentifier)
description=$(field kDescription)
maintainer=$(field kAuthors)
package=$(field kPackageName)
arch=$(dpkg --print-architecture)
# The dependencies are the building release's library versions, so the package is for that
# release: its version says which (0.1.0~deb12, 0.1.0~deb13; the later release's sorts higher).
release=$(. /etc/os-release && echo "${VERSION_ID:-}")
if ! [[ "$release" =~ ^[0-9]+$ ]]; then
  echo "make-deb: build on a Debian release (/etc/os-release has no numeric VERSION_ID)" >&2
  exit 1
fi
version="$version~deb$release"

# dpkg-shlibdeps reads a source package's layout: debian/control and the package's root in
# debian/<package>.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/debian"
printf 'Source: %s\n\nPackage: %s\nArchitecture: any\n' "$package" "$package" >"$scratch/debian/control"
stage="$scratch/debian/$package"
mkdir -p "$stage/DEBIAN"
# The window's program name (and so its class, which StartupWMClass names) is the package name.
install -D -m 0755 -s "$binary" "$stage/usr/bin/$package"
sed -e "s|@PRODUCT@|$product|g" -e "s|@PACKAGE@|$package|g" -e "s|@IDENTIFIER@|$identifier|g" \
  packaging/linux/desktop-entry.in >"$build_dir/$identifier.desktop"
install -D -m 0644 "$build_dir/$identifier.desktop" "$stage/usr/share/applications/$identifier.desktop"

# Each icon into the hicolor folder of its size; "NxN@2x" is the double-density one.
for icon in icons/linux/*.png; do
  name=$(basename "$icon" .png)
  case "$name" in
    [0-9]*x[0-9]*@2x) size=${name%x} ;;
    [0-9]*x[0-9]*) size=$name ;;
    *) continue ;;  # icon.png: the 512-pixel image again
  esac
  install -D -m 0644 "$icon" "$stage/usr/share/icons/hicolor/$size/apps/$identifier.png"
done

depends=$(cd "$scratch" && dpkg-shlibdeps -O "debian/$package/usr/bin/$package" | sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || { echo "make-deb: dpkg-shlibdeps found no dependencies" >&2; exit 1; }
# The program turns WebKit's sandbox on: the web process runs under bubblewrap, its buses
# through xdg-dbus-proxy, which no library links.
depends="$depends, bubblewrap, xdg-dbus-proxy"

installed_size=$(du -sk --apparent-size --exclude=DEBIAN "$stage" | cut -f1)
sed -e "s|@PACKAGE@|$package|" -e "s|@VERSION@|$version|" -e "s|@ARCH@|$arch|" \
  -e "s|@MAINTAINER@|$maintainer|" -e "s|@INSTALLED_SIZE@|$installed_size|" \
  -e "s|@DEPENDS@|$depends|" -e "s|@DESCRIPTION@|$description|" \
  packaging/linux/control.in >"$stage/DEBIAN/control"

out="$build_dir/${package}_${version}_${arch}.deb"
dpkg-deb --root-owner-group -Zxz --build "$stage" "$out" >/dev/null
echo "package: $out"
