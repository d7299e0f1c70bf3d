#!/bin/sh
# Installs every Debian 12 package that building, running and testing Zentrel needs.
# Idempotent; Debian's archive is the only source.
# Needs root only when a package is missing.
set -eu
export DEBIAN_FRONTEND=noninteractive
PKGS="
 build-essential cmake ninja-build ccache pkg-config git
 qtbase5-dev qtbase5-dev-tools qtbase5-private-dev qttools5-dev qttools5-dev-tools
 libqt5serialport5-dev qtmultimedia5-dev libqt5svg5-dev libqt5multimedia5-plugins
 libopencv-dev zlib1g-dev libzstd-dev libzint-dev libpolyclipping-dev libpotrace-dev libzxing-dev
 libusb-1.0-0-dev libftdi1-dev libudev-dev libzip-dev libboost1.81-all-dev libboost-json1.81-dev
 libsqlite3-dev libmodbus-dev liblzma-dev xz-utils libssl-dev libexpat1-dev libfreexl-dev
 clang-14 llvm-14 libclang-rt-14-dev lld-14
 googletest libgtest-dev libgmock-dev libbenchmark-dev
 libmagick++-6.q16-dev
 xvfb xauth socat shared-mime-info desktop-file-utils imagemagick xdotool x11-utils openbox
 potrace
 qt5-image-formats-plugins qpdf librsvg2-bin poppler-utils breeze-icon-theme
 fontconfig fonts-dejavu-core fonts-liberation2
 python3-ezdxf
 libopencv-videoio-dev linux-libc-dev
 libopencv-calib3d-dev libopencv-features2d-dev libopencv-contrib-dev
 unixodbc-dev odbcinst libsqliteodbc python3-openpyxl python3-xlwt
"
missing=""
for p in $PKGS; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
    if [ "$(id -u)" != 0 ]; then
        echo "install-deps.sh: these packages are missing; run as root to install them:$missing" >&2
        exit 1
    fi
    apt-get update -q
    # shellcheck disable=SC2086
    apt-get install -y -q --no-install-recommends $missing
fi
