#!/usr/bin/env bash
# Installs the Debian 12 packages the browser, its tests and its benchmarks need.
# Idempotent: packages already present are skipped, and apt is not touched at all
# when nothing is missing.
set -euo pipefail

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
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  SUDO=sudo
else
  SUDO=
fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
