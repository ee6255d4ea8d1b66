#!/bin/sh
# Installs every Debian package that building, running and testing Vorl needs.
# Idempotent: when everything is present it does nothing and prints nothing.
set -e

packages="
  build-essential cmake ninja-build pkg-config
  googletest libgtest-dev libgmock-dev libbenchmark-dev libassimp-dev
  tcl8.6 tcl8.6-dev tk8.6 tk8.6-dev libtogl2 libtogl-dev
  libgl-dev libgl1-mesa-dev libgl1-mesa-dri libglu1-mesa-dev libosmesa6-dev
  lib3ds-dev libtinyxml-dev libfreetype-dev libblas-dev zlib1g-dev
  libx11-dev libxext-dev libxmu-dev
  xvfb xauth xfonts-base x11-utils xdotool fonts-dejavu-core fonts-liberation2 fonts-urw-base35
  qhull-bin libmeshoptimizer-dev libosd-dev
  povray admesh libcgal-dev libcoin-dev
"

missing=""
for p in $packages; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  case "$status" in
    *"install ok installed"*) ;;
    *) missing="$missing $p" ;;
  esac
done

[ -z "$missing" ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  SUDO=sudo
else
  SUDO=
fi
echo "installing:$missing"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing >/dev/null
