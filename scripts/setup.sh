#!/bin/sh
# Installs the Debian packages Vosterim needs (only those missing), then configures and builds
# into build/ (and, with --sanitize, also into build-asan/ with AddressSanitizer and
# UndefinedBehaviorSanitizer). Used by ./run and ./test. clang builds the fuzz targets.
#   scripts/setup.sh               everything into build/
#   scripts/setup.sh --sanitize    also everything into build-asan/
#   scripts/setup.sh --only T      only target T (and what it needs) into build/
set -eu
cd "$(dirname "$0")/.."

PACKAGES="cmake g++ ninja-build qt6-base-dev fonts-dejavu-core googletest libgtest-dev
libbenchmark-dev clang libclang-rt-dev xvfb xauth xdotool x11-utils imagemagick
locales gcovr libqcustomplot-dev desktop-file-utils
qt6-svg-dev poppler-utils libgif-dev ffmpeg pkg-config libnetcdf-dev netcdf-bin
python3-netcdf4 python3-xarray dpkg-dev appstream lintian clang-format"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
if [ -n "$missing" ]; then
    echo "Installing missing packages:$missing"
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
    export DEBIAN_FRONTEND=noninteractive
    # shellcheck disable=SC2086
    $SUDO apt-get install -y --no-install-recommends $missing ||
        { $SUDO apt-get update && $SUDO apt-get install -y --no-install-recommends $missing; }
fi

# Warnings are errors in every build made here; a build folder made before without that is
# configured again with it.
configure() {
    dir=$1; shift
    if [ ! -f "$dir/build.ninja" ]; then
        cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVOSTERIM_WERROR=ON "$@"
    elif ! grep -q '^VOSTERIM_WERROR:BOOL=ON' "$dir/CMakeCache.txt"; then
        cmake -S . -B "$dir" -DVOSTERIM_WERROR=ON
    fi
}

configure build
case "${1:-}" in
--only)
    cmake --build build --target "$2"
    ;;
--sanitize)
    cmake --build build
    configure build-asan -DVOSTERIM_SANITIZE=ON -DVOSTERIM_BENCH=OFF
    cmake --build build-asan
    ;;
*)
    cmake --build build
    ;;
esac
