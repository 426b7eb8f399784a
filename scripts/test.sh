#!/usr/bin/env bash
# Builds Cardine and runs the whole test suite three times: on SQLite, then
# on a throw-away PostgreSQL cluster and a throw-away MariaDB server that this
# script starts on loopback ports and stops by PID, whatever the outcome.
# Exits non-zero when any test fails. Extra arguments go to every ctest run
# (for instance -R sqlhelper).
set -uo pipefail
ctest_extra=("$@")

root=$(cd "$(dirname "$0")/.." && pwd)
build=${CARDINE_BUILD_DIR:-$root/build}
jobs=$(nproc)

"$root/scripts/install-deps.sh" test || exit 1
# The code follows .clang-format, and a compiler warning fails the build.
"$root/scripts/format.sh" --check || exit 1
"$root/scripts/build.sh" -DCARDINE_WERROR=ON || exit 1

# The Debian package, built from this build and installed as a user
# installs it; tst_installed then runs the installed commands. Without root
# or sudo the install is skipped, and that test with it, saying why.
package_failed=
if deb=$("$root/scripts/package.sh" | tail -n 1) && [ -f "$deb" ]; then
  as_root=()
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null && { sudo -n true 2>/dev/null || [ -t 0 ]; }; then
      as_root=(sudo)
    else
      as_root=(none)
    fi
  fi
  if [ "${as_root[*]}" = none ]; then
    echo "=== Package $deb built, NOT installed: not root and no sudo; tst_installed skips ==="
    export CARDINE_PACKAGE_NOT_INSTALLED="scripts/test.sh could not install $deb (not root, no sudo)"
  else
    echo "=== Installing $deb ==="
    # --reinstall: the same version is installed again from this build.
    if ! "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq --reinstall "$deb" >"$build/package/install.log" 2>&1; then
      cat "$build/package/install.log"
      package_failed="installing the package"
    fi
  fi
else
  package_failed="building the package (scripts/package.sh)"
fi
[ -n "$package_failed" ] && export CARDINE_PACKAGE_NOT_INSTALLED="$package_failed failed"

. "$root/scripts/lib/servers.sh"

failed=()
[ -n "$package_failed" ] && failed+=("$package_failed")
run_ctest() { # name driver port [labels]
  local name=$1 driver=$2 port=$3 label=${4:-}
  echo "=== Tests on $name ==="
  local args=(--test-dir "$build" -j"$jobs" --output-on-failure --no-tests=error)
  [ -n "$label" ] && args+=(-L "$label")
  args+=("${ctest_extra[@]}")
  CARDINE_TEST_DRIVER=$driver CARDINE_TEST_HOST=127.0.0.1 CARDINE_TEST_PORT=$port \
  CARDINE_TEST_USER=$server_user CARDINE_TEST_PASSWORD=$server_password QT_QPA_PLATFORM=offscreen \
    ctest "${args[@]}" || failed+=("$name")
}

# The end-to-end tests drive real windows.
start_xvfb || failed+=("Xvfb (did not start)")

# The end-to-end test's screenshots go to the build folder unless told
# otherwise (CARDINE_SCREENSHOT_DIR=docs/screenshots refreshes the README's).
shots=${CARDINE_SCREENSHOT_DIR:-$build/screenshots}
case $shots in /*) ;; *) shots=$PWD/$shots ;; esac
CARDINE_SCREENSHOT_DIR=$shots run_ctest SQLite QSQLITE 0
unset CARDINE_SCREENSHOT_DIR

if start_postgresql; then
  run_ctest PostgreSQL QPSQL "$pg_port" database
else
  failed+=("PostgreSQL (server did not start)")
fi

if start_mariadb; then
  run_ctest MariaDB QMYSQL "$my_port" database
else
  failed+=("MariaDB (server did not start)")
fi

if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED on: ${failed[*]}"
  exit 1
fi
echo "All tests passed on SQLite, PostgreSQL and MariaDB."
