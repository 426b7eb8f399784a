#!/usr/bin/env bash
# Installs the Debian packages Cardine needs. "run" for building and
# running the program, "package" adds what scripts/package.sh builds and
# checks the Debian package with, "test" adds those, the database servers,
# Xvfb and the benchmark library, "cluster" (scripts/cluster-test.sh only,
# not the main test command) adds Galera and its state transfer, Patroni
# with etcd, and pgbouncer on top of the servers, Xvfb and the benchmark library.
# Packages already present are left alone.
set -euo pipefail

what=${1:-run}
packages=(cmake g++ make pkg-config qt6-base-dev qt6-base-dev-tools
          libqt6sql6-sqlite libqt6sql6-psql libqt6sql6-mysql libgl-dev libsqlite3-dev libicu-dev libmariadb-dev
          qt6-tools-dev qt6-l10n-tools qt6-translations-l10n qt6-charts-dev libqt6opengl6-dev qt6-svg-dev)
if [ "$what" = test ] || [ "$what" = bench ] || [ "$what" = cluster ]; then
  packages+=(postgresql mariadb-server mariadb-client libbenchmark-dev xvfb xauth openbox fonts-dejavu-core
             python3 openssl poppler-utils clang-format)
fi
if [ "$what" = package ] || [ "$what" = test ]; then
  packages+=(dpkg-dev file lintian desktop-file-utils appstream)
fi
if [ "$what" = cluster ]; then
  packages+=(galera-4 rsync lsof patroni python3-etcd etcd-server curl pgbouncer)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
# Keep the packaged servers from starting system-wide instances: the tests
# start their own.
if [ "$(id -u)" -eq 0 ] && [ ! -e /usr/sbin/policy-rc.d ]; then
  printf '#!/bin/sh\nexit 101\n' > /usr/sbin/policy-rc.d
  chmod +x /usr/sbin/policy-rc.d
  trap 'rm -f /usr/sbin/policy-rc.d' EXIT
fi
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
