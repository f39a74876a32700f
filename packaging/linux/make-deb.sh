#!/usr/bin/env bash
# Stages the built program of BUILD_DIR with its desktop entry, AppStream record, icons, manual
# page, copyright and changelog, and writes into OUT_DIR (BUILD_DIR when not given)
# <package>_<version>_<arch>.deb and its debug symbols, <package>-dbgsym_<version>_<arch>.deb.
# The package's name, product and description are the application's identity
# (host/src/shell/identity/app_identity.hpp), its maintainer a build setting (settings.sh), its
# version package-version.sh's; the dependencies are those of the binary (dpkg-shlibdeps),
# which make the package one for the release it is built on. Every file's time is the commit's
# (SOURCE_DATE_EPOCH) and every mode fixed, so two builds of one commit are bit-identical.
set -euo pipefail
umask 022
cd "$(dirname "$0")/../.."
build_dir=$(realpath "$1")
out_dir=$(realpath "${2:-$1}")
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
identifier=$(field kIdentifier)
description=$(field kDescription)
package=$(field kPackageName)
source packaging/linux/settings.sh
maintainer=${QUILLORA_PACKAGE_MAINTAINER:-$package_maintainer}
if ! [[ "$maintainer" =~ ^[^\<\>@]+\ \<[^\<\>@[:space:]]+@[^\<\>@[:space:]]+\>$ ]]; then
  echo "make-deb: the maintainer must be \"Name <address>\", not \"$maintainer\"" >&2
  exit 1
fi
arch=$(dpkg --print-architecture)
version=$(bash packaging/linux/package-version.sh)
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-unstable}")
# Every time written into the package is the commit's.
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH
commit=$(git rev-parse --short=12 HEAD)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# dpkg-shlibdeps reads a source package's layout: debian/control and the package's root in
# debian/<package>.
mkdir -p "$scratch/debian"
printf 'Source: %s\n\nPackage: %s\nArchitecture: any\n' "$package" "$package" >"$scratch/debian/control"
stage="$scratch/debian/$package"
debug_stage="$scratch/debian/$package-dbgsym"
doc="$stage/usr/share/doc/$package"
mkdir -p "$stage/DEBIAN" "$debug_stage/DEBIAN" "$doc"

# The debug symbols go to the debug package under the binary's build id, where gdb and
# debuginfod look; the installed binary is stripped as dh_strip strips, and names its debug file.
# A build without debug information (not a Release one) has no debug package.
build_id=$(readelf -n "$binary" | sed -n 's/^ *Build ID: \([0-9a-f]*\)$/\1/p')
[ -n "$build_id" ] || { echo "make-deb: $binary has no build id" >&2; exit 1; }
# The window's program name (and so its class, which StartupWMClass names) is the package name.
install -D -m 0755 "$binary" "$stage/usr/bin/$package"
strip --remove-section=.comment --remove-section=.note "$stage/usr/bin/$package"
if readelf -S "$binary" | grep -q ' \.debug_info '; then
  debug_file="$debug_stage/usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug"
  mkdir -p "$(dirname "$debug_file")"
  objcopy --only-keep-debug --compress-debug-sections "$binary" "$debug_file"
  objcopy --add-gnu-debuglink="$debug_file" "$stage/usr/bin/$package"
  mkdir -p "$debug_stage/usr/share/doc"
  ln -s "$package" "$debug_stage/usr/share/doc/$package-dbgsym"
else
  debug_stage=""
fi

substitute() {
  sed -e "s|@PRODUCT@|$product|g" -e "s|@PACKAGE@|$package|g" -e "s|@IDENTIFIER@|$identifier|g" \
    -e "s|@VERSION@|$version|g" -e "s|@MAINTAINER@|$maintainer|g" -e "s|@ARCH@|$arch|g" \
    -e "s|@DESCRIPTION@|$description|g" -e "s|@BUILD_ID@|$build_id|g" -e "s|@HOMEPAGE@|$package_homepage|g" \
    -e "s|@DATE@|$(date -u -d "@$SOURCE_DATE_EPOCH" +%F)|g" "$@"
}
substitute packaging/linux/desktop-entry.in >"$build_dir/$identifier.desktop"
install -D -m 0644 "$build_dir/$identifier.desktop" "$stage/usr/share/applications/$identifier.desktop"
substitute packaging/linux/metainfo.xml.in >"$build_dir/$identifier.metainfo.xml"
install -D -m 0644 "$build_dir/$identifier.metainfo.xml" "$stage/usr/share/metainfo/$identifier.metainfo.xml"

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

mkdir -p "$stage/usr/share/man/man1"
gzip -9nc packaging/linux/quillora-desktop.1 >"$stage/usr/share/man/man1/$package.1.gz"
bash packaging/linux/check-copyright.sh
substitute packaging/linux/copyright.in >"$doc/copyright"
# The package is the project's own (native: no Debian revision), so its changelog is
# changelog.gz: one entry, this build's commit.
{
  printf '%s (%s) %s; urgency=medium\n\n' "$package" "$version" "$codename"
  git log -1 --format="Build of commit $commit: %s" | fold -s -w 72 | sed -e 's/ *$//' -e '1s/^/  * /' -e '2,$s/^/    /'
  printf '\n -- %s  %s\n' "$maintainer" "$(LC_ALL=C date -u -R -d "@$SOURCE_DATE_EPOCH")"
} | gzip -9n >"$doc/changelog.gz"

depends=$(cd "$scratch" && dpkg-shlibdeps -O "debian/$package/usr/bin/$package" | sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || { echo "make-deb: dpkg-shlibdeps found no dependencies" >&2; exit 1; }
# The program turns WebKit's sandbox on: the web process runs under bubblewrap, its buses
# through xdg-dbus-proxy, which no library links.
depends="$depends, bubblewrap, xdg-dbus-proxy"

# Fixed modes and times: the build's umask and clock leave no trace.
for root in "$stage" ${debug_stage:+"$debug_stage"}; do
  find "$root" -type d -exec chmod 0755 {} +
  find "$root" -type f ! -path "$stage/usr/bin/*" -exec chmod 0644 {} +
  find "$root" -exec touch --no-dereference --date="@$SOURCE_DATE_EPOCH" {} +
done

write_deb() {
  local root=$1 template=$2 name=$3 size
  size=$(du -sk --apparent-size --exclude=DEBIAN "$root" | cut -f1)
  (cd "$root" && find . -type f ! -path './DEBIAN/*' -printf '%P\0' | LC_ALL=C sort -z | xargs -0 md5sum) >"$root/DEBIAN/md5sums"
  substitute -e "s|@INSTALLED_SIZE@|$size|" -e "s|@DEPENDS@|$depends|" "$template" >"$root/DEBIAN/control"
  chmod 0644 "$root/DEBIAN/md5sums"
  touch --date="@$SOURCE_DATE_EPOCH" "$root/DEBIAN/control" "$root/DEBIAN/md5sums" "$root/DEBIAN"
  dpkg-deb --root-owner-group -Zxz --build "$root" "$out_dir/${name}_${version}_${arch}.deb" >/dev/null
  echo "package: $out_dir/${name}_${version}_${arch}.deb"
}
mkdir -p "$out_dir"
# An earlier build's packages go, so that the folder holds one version to install.
rm -f "$out_dir/${package}_"*"_$arch.deb" "$out_dir/${package}-dbgsym_"*"_$arch.deb"
write_deb "$stage" packaging/linux/control.in "$package"
[ -z "$debug_stage" ] || write_deb "$debug_stage" packaging/linux/dbgsym-control.in "$package-dbgsym"
