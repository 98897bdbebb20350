#!/usr/bin/env bash
# Installs the Debian packages the game, its tools and its tests need, only those missing.
# Usage: scripts/install-deps.sh [run|test]
set -euo pipefail
mode=${1:-test}

# The release build folder that `make run` configures also holds the tests and benchmarks (`make test`
# uses the same one), so configuring it needs their libraries too.
run_pkgs=(
  cmake ninja-build pkg-config g++ make
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  fonts-noto-cjk libsqlite3-dev libcurl4-openssl-dev nlohmann-json3-dev
  xdg-utils
  libgtest-dev libgmock-dev libbenchmark-dev
)
test_pkgs=(
  clang clang-format libclang-rt-14-dev
  mono-mcs mono-runtime
  gnuplot-nox
)

want=("${run_pkgs[@]}")
if [ "$mode" = test ]; then want+=("${test_pkgs[@]}"); fi

missing=()
for p in "${want[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
