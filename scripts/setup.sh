#!/usr/bin/env bash
# Installs the Debian 12 packages the browser, its tests and its benchmarks need,
# then the npm package of the outlined, round and sharp icon fonts that the build
# embeds. Idempotent: packages already present are skipped, and apt and npm are
# not touched at all when nothing is missing.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
  qt6-webengine-dev qt6-5compat-dev qt6-shadertools-dev qtkeychain-qt6-dev qt6-httpserver-dev qt6-websockets-dev
  libqt6sql6-sqlite libqt6quicktest6
  qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates
  qml6-module-qtquick-layouts qml6-module-qtquick-window qml6-module-qtquick-shapes
  qml6-module-qt5compat-graphicaleffects qml6-module-qtwebengine qml6-module-qttest
  qml6-module-qtwebchannel qml6-module-qtquick-dialogs qml6-module-qt-labs-folderlistmodel
  openbox
  libsqlite3-dev sqlite3 libsodium-dev libbenchmark-dev libxcb1-dev
  clang libclang-rt-14-dev ccache
  fonts-material-design-icons-iconfont fonts-noto-color-emoji fonts-dejavu-core
  python3-fonttools python3-brotli python3-pyatspi at-spi2-core
  xvfb xauth x11-utils xdotool libgl1-mesa-dri
  dbus dbus-x11 gnome-keyring libsecret-tools

)

# The conformance test runs on Node.js with npm; a machine that already has
# them (from any source) keeps its own.
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  PACKAGES+=(nodejs npm)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
else
  if [ "$(id -u)" -ne 0 ]; then
    SUDO=sudo
  else
    SUDO=
  fi
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The icon fonts' styles (npm "material-icons", Apache-2.0), pinned by the
# lock file; the build unpacks and embeds them.
fonts="$ROOT/assets/fonts"
if [ ! -f "$fonts/node_modules/material-icons/iconfont/material-icons-sharp.woff2" ]; then
  echo "setup: installing the icon fonts"
  npm ci --prefix "$fonts" --no-audit --no-fund --loglevel=error
fi
