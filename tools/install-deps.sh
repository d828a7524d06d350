#!/usr/bin/env bash
# Installs the Debian packages the project builds, runs and tests with.
# Only missing packages are installed; as a non-root user the exact command
# is printed instead, and the script stops.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build make pkg-config clang-format clang libclang-rt-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev
  libglm-dev nlohmann-json3-dev libfmt-dev libcurl4-openssl-dev
  libsqlite3-dev libcpp-httplib-dev libgtest-dev libgmock-dev libbenchmark-dev libmimalloc-dev
  fonts-dejavu-core xvfb xauth
  sox libsox-fmt-all python3-pil graphviz
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages. Run as root:" >&2
  echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
