#!/usr/bin/env bash
# Installs everything the build, the app and the tests need on Debian 12 or 13 (run as root).
# Idempotent and quick when all is in place: apt runs only when a package is missing,
# npm ci only when the lockfile changed since the last install. Where the two releases name a
# package differently (Boost, clang's runtime), the name is chosen from what apt offers.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build ccache pkg-config gperf git clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev webkit2gtk-driver xvfb xauth
  libegl-dev  # EGL: which renderer OpenGL runs on, for the window's drawing mode
  libxtst-dev  # real input events for the window tests WebDriver cannot drive (context menus)
  xclip  # a real X clipboard offering HTML alone, for the text-entry walk's pastes
  x11-xkb-utils  # setxkbmap: the Brazilian ABNT2 layout for the text-entry walk's dead keys
  libxdamage-dev libxext-dev  # the page benchmarks' watcher of the screen (XDamage, MIT-SHM)
  libcurl4-openssl-dev libssl-dev nlohmann-json3-dev
  libsecret-1-dev gnome-keyring dbus dbus-x11
  at-spi2-core  # the accessibility bus GTK's bridge asks for; a desktop has it, a bare root not
  libatspi2.0-dev  # the window tests read the accessibility tree a screen reader reads
  libturbojpeg0-dev libjpeg62-turbo-dev libspng-dev libwebp-dev libexif-dev libqpdf-dev
  libpng-dev  # the image tests' second, independent PNG reader
  liblcms2-dev  # Little CMS: exam images and logos turned into sRGB by their embedded ICC profile
  libjpeg-turbo-progs  # cjpeg: the large progressive JPEG the image tests make at test time
  libbrotli-dev brotli libpulse-dev pulseaudio pulseaudio-utils libicu-dev ca-certificates
  locales  # the tests run some text handling under a Turkish locale
  clang
  chromium
  bubblewrap  # WebKit's sandbox of the web process
  xdg-dbus-proxy  # the sandbox's filtered view of the session and accessibility buses
  lintian desktop-file-utils appstream  # the package judged as Debian judges packages
  devscripts  # hardening-check: the packaged program's protections, checked by `make package`
  squid  # the network tests' HTTP proxy, with and without a login, on the loopback
  glib-networking gsettings-desktop-schemas  # the desktop's proxy settings, read through GLib
)

# The version apt would install of a package, empty when it offers none.
candidate() { apt-cache policy "$1" 2>/dev/null | sed -n 's/^ *Candidate: //p' | grep -vx '(none)' || true; }
# Boost 1.81 or later (the first with Boost.URL): the release's default Boost when it is that new
# (Debian 13: 1.83), otherwise the highest versioned one offered (Debian 12: 1.81, beside its
# default 1.74).
boost_packages() {
  local default url
  default=$(candidate libboost-dev)
  url=$(candidate libboost-url-dev)
  if [ -n "$default" ] && [ -n "$url" ] && dpkg --compare-versions "$default" ge 1.81 &&
    dpkg --compare-versions "$url" ge 1.81; then
    echo libboost-dev libboost-url-dev
    return
  fi
  local version best=""
  for version in $(apt-cache pkgnames libboost-url1. | sed -n 's/^libboost-url\(1\.[0-9]*\)-dev$/\1/p' | sort -V); do
    if dpkg --compare-versions "$version" ge 1.81 && [ -n "$(candidate "libboost$version-dev")" ] &&
      [ -n "$(candidate "libboost-url$version-dev")" ]; then
      best=$version
    fi
  done
  [ -n "$best" ] || { echo "setup: apt offers no Boost 1.81 or later with Boost.URL" >&2; exit 1; }
  echo "libboost$best-dev libboost-url$best-dev"
}
# libFuzzer and the sanitizer runtimes, which clang only recommends, of clang's major version
# (the installed one's, else the one apt would install): Debian 12 has 14, Debian 13 19.
clang_runtime() {
  local version
  version=$(dpkg-query -W -f='${db:Status-Status} ${Version}' clang 2>/dev/null || true)
  case "$version" in
    "installed "*) version=${version#installed } ;;
    *) version=$(candidate clang) ;;
  esac
  [ -n "$version" ] || { echo "setup: apt offers no clang" >&2; exit 1; }
  version=${version#*:}
  echo "libclang-rt-${version%%.*}-dev"
}

# The package lists of a fresh root may be empty; the choices below read them.
[ -n "$(candidate clang)" ] || apt-get update -qq
boost=$(boost_packages)
runtime=$(clang_runtime)
packages+=($boost "$runtime")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# The front end's toolchain needs a newer Node than Debian 12's (ui/package.json, `engines`).
# When the system's does not fit, a pinned one comes from the npm registry's `node` package
# into .tools/node (scripts/node-env.sh puts it first on PATH); Debian's npm fetches it.
# The pin is CI's Node: under 22 the front end's tests meet pdf.js setting up its fake worker
# from a path Node cannot import (an unhandled rejection in src/lib/shell/views.test.ts).
node_pin=20.20.2
npm_pin=10.8.2
source scripts/node-env.sh
node_fits() { command -v node >/dev/null && command -v npm >/dev/null && node scripts/node-fits.cjs; }
own_node=.tools/node/node_modules/.bin/node
# A Node brought by an earlier run of another pin is brought again.
if [ -x "$own_node" ] && [ "$("$own_node" --version)" != "v$node_pin" ]; then
  rm -rf .tools/node
  hash -r
fi
if ! node_fits && ! command -v npm >/dev/null; then
  missing+=(nodejs npm)
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

if ! node_fits; then
  echo "setup: bringing Node $node_pin into .tools/node (the system's $(node --version 2>/dev/null || echo none) is too old)"
  mkdir -p .tools/node
  npm install --prefix .tools/node --no-audit --no-fund --no-save --loglevel=error \
    "node@$node_pin" "npm@$npm_pin"
  source scripts/node-env.sh
  hash -r
  if ! node_fits; then
    echo "setup: the Node in .tools/node ($(node --version)) does not satisfy ui/package.json's engines" >&2
    exit 1
  fi
fi

if ! locale -a 2>/dev/null | grep -qx 'tr_TR.utf8'; then
  echo "setup: generating the tr_TR.UTF-8 locale"
  grep -qx 'tr_TR.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null || echo 'tr_TR.UTF-8 UTF-8' >> /etc/locale.gen
  locale-gen tr_TR.UTF-8 >/dev/null
fi
# The window tests read the date fields as a physician's pt-BR desktop shows them.
if ! locale -a 2>/dev/null | grep -qx 'pt_BR.utf8'; then
  echo "setup: generating the pt_BR.UTF-8 locale"
  grep -qx 'pt_BR.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null || echo 'pt_BR.UTF-8 UTF-8' >> /etc/locale.gen
  locale-gen pt_BR.UTF-8 >/dev/null
fi

if [ -f ui/package-lock.json ]; then
  stamp=ui/node_modules/.lock-stamp
  if [ ! -f "$stamp" ] || ! cmp -s ui/package-lock.json "$stamp"; then
    (cd ui && npm ci --no-audit --no-fund --loglevel=error)
    cp ui/package-lock.json "$stamp"
  fi
fi
echo "setup: ready"
