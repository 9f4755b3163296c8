#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing, and says which.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config lld
  libboost1.81-dev libboost-json1.81-dev
  zlib1g-dev libssl-dev libcurl4-openssl-dev libcpp-httplib-dev libenet-dev
  libpugixml-dev libyaml-cpp-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  # the desktop front end: window, input, sound, debug GUI, text, images; the CJK font; a display for its tests
  libsdl2-dev libimgui-dev libfreetype-dev libstb-dev fonts-wqy-microhei
  xvfb xauth libgl1-mesa-dri
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
