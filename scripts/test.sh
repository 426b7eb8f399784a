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
"$root/scripts/build.sh" || exit 1

tmp=$(mktemp -d /tmp/cardine-test.XXXXXX)
chmod 755 "$tmp"
pids=()    # server PIDs to stop
signals=() # the signal that shuts each one down cleanly

stop_servers() {
  local i
  for i in "${!pids[@]}"; do
    kill -"${signals[$i]}" "${pids[$i]}" 2>/dev/null
  done
  for pid in "${pids[@]}"; do
    for _ in $(seq 1 60); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.5
    done
    kill -KILL "$pid" 2>/dev/null
  done
  rm -rf "$tmp"
}
trap stop_servers EXIT

# initdb and mariadbd refuse to run as root: run the servers as a system user.
as_server=()
if [ "$(id -u)" -eq 0 ]; then
  id cardinetest >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin cardinetest
  chown cardinetest "$tmp"
  as_server=(runuser -u cardinetest --)
fi

free_port() {
  local port
  for port in $(shuf -i 20000-60000 -n 100); do
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      echo "$port"
      return 0
    fi
  done
  return 1
}

wait_for() { # seconds command...
  local seconds=$1; shift
  for _ in $(seq 1 $((seconds * 4))); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.25
  done
  return 1
}

password=$(head -c 18 /dev/urandom | od -An -tx1 | tr -d ' \n')
printf '%s\n' "$password" > "$tmp/pwfile"
chmod 644 "$tmp/pwfile"
user=cardine

start_postgresql() {
  local bin
  bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
  [ -n "$bin" ] || { echo "PostgreSQL binaries not found"; return 1; }
  pg_port=$(free_port) || return 1
  "${as_server[@]}" "$bin/initdb" -D "$tmp/pg" -U "$user" --pwfile="$tmp/pwfile" \
      --auth-local=trust --auth-host=scram-sha-256 -E UTF8 --locale=C.UTF-8 >"$tmp/initdb.log" 2>&1 \
    || { cat "$tmp/initdb.log"; return 1; }
  "${as_server[@]}" "$bin/pg_ctl" -D "$tmp/pg" -l "$tmp/pg.log" -w -t 60 \
      -o "-p $pg_port -k $tmp -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200" start \
      >/dev/null || { cat "$tmp/pg.log"; return 1; }
  pids+=("$(head -n 1 "$tmp/pg/postmaster.pid")")
  signals+=(INT) # fast shutdown
  echo "PostgreSQL on 127.0.0.1:$pg_port (pid ${pids[-1]})"
}

start_mariadb() {
  my_port=$(free_port) || return 1
  local install=mariadb-install-db server=mariadbd client=mariadb
  command -v $install >/dev/null || install=mysql_install_db
  command -v $client >/dev/null || client=mysql
  [ -x /usr/sbin/mariadbd ] && server=/usr/sbin/mariadbd
  "${as_server[@]}" $install --no-defaults --datadir="$tmp/my" --auth-root-authentication-method=normal \
      --skip-test-db >"$tmp/my-install.log" 2>&1 || { cat "$tmp/my-install.log"; return 1; }
  "${as_server[@]}" $server --no-defaults --datadir="$tmp/my" --socket="$tmp/my.sock" \
      --port="$my_port" --bind-address=127.0.0.1 --pid-file="$tmp/my.pid" --log-error="$tmp/my.err" \
      --skip-log-bin --innodb-flush-log-at-trx-commit=0 --max-connections=300 \
      >>"$tmp/my.err" 2>&1 &
  local launcher=$!
  # Until the server writes its own PID, stop it through its launcher.
  pids+=("$launcher")
  signals+=(TERM)
  wait_for 60 $client --no-defaults -S "$tmp/my.sock" -uroot -e "SELECT 1" \
    || { cat "$tmp/my.err"; return 1; }
  wait_for 10 test -s "$tmp/my.pid"
  [ -s "$tmp/my.pid" ] && pids[-1]=$(cat "$tmp/my.pid")
  $client --no-defaults -S "$tmp/my.sock" -uroot <<SQL || return 1
CREATE USER '$user'@'127.0.0.1' IDENTIFIED BY '$password';
CREATE USER '$user'@'localhost' IDENTIFIED BY '$password';
GRANT ALL PRIVILEGES ON *.* TO '$user'@'127.0.0.1';
GRANT ALL PRIVILEGES ON *.* TO '$user'@'localhost';
FLUSH PRIVILEGES;
SQL
  echo "MariaDB on 127.0.0.1:$my_port (pid ${pids[-1]})"
}

failed=()
run_ctest() { # name driver port [labels]
  local name=$1 driver=$2 port=$3 label=${4:-}
  echo "=== Tests on $name ==="
  local args=(--test-dir "$build" -j"$jobs" --output-on-failure --no-tests=error)
  [ -n "$label" ] && args+=(-L "$label")
  args+=("${ctest_extra[@]}")
  CARDINE_TEST_DRIVER=$driver CARDINE_TEST_HOST=127.0.0.1 CARDINE_TEST_PORT=$port \
  CARDINE_TEST_USER=$user CARDINE_TEST_PASSWORD=$password QT_QPA_PLATFORM=offscreen \
    ctest "${args[@]}" || failed+=("$name")
}

run_ctest SQLite QSQLITE 0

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
