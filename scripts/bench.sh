#!/usr/bin/env bash
# Builds Cardine and runs the list-model benchmark on SQLite and PostgreSQL,
# then prints its summary table. PostgreSQL is the server named by
# CARDINE_BENCH_HOST (with _PORT, _USER, _PASSWORD) when set; otherwise a
# throw-away cluster that this script starts on a loopback port and stops by
# PID, whatever the outcome. Extra arguments go to the benchmark (for
# instance --rows=1000,10000 or --benchmark_filter=load).
set -uo pipefail
bench_args=("$@")

root=$(cd "$(dirname "$0")/.." && pwd)
build=${CARDINE_BUILD_DIR:-$root/build}

"$root/scripts/install-deps.sh" bench || exit 1
"$root/scripts/build.sh" || exit 1
binary=$build/bench/bench_sqltablemodel
[ -x "$binary" ] || { echo "$binary was not built (is libbenchmark-dev installed?)"; exit 1; }

tmp=$(mktemp -d /tmp/cardine-bench.XXXXXX)
chmod 755 "$tmp"
pg_pid=

stop_server() {
  if [ -n "$pg_pid" ]; then
    kill -INT "$pg_pid" 2>/dev/null # fast shutdown
    for _ in $(seq 1 60); do
      kill -0 "$pg_pid" 2>/dev/null || break
      sleep 0.5
    done
    kill -KILL "$pg_pid" 2>/dev/null
  fi
  rm -rf "$tmp"
}
trap stop_server EXIT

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

start_postgresql() {
  # initdb refuses to run as root: run the server as a system user.
  local as_server=() bin password
  if [ "$(id -u)" -eq 0 ]; then
    id cardinetest >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin cardinetest
    chown cardinetest "$tmp"
    as_server=(runuser -u cardinetest --)
  fi
  bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
  [ -n "$bin" ] || { echo "PostgreSQL binaries not found"; return 1; }
  password=$(head -c 18 /dev/urandom | od -An -tx1 | tr -d ' \n')
  printf '%s\n' "$password" > "$tmp/pwfile"
  chmod 644 "$tmp/pwfile"
  local port
  port=$(free_port) || return 1
  "${as_server[@]}" "$bin/initdb" -D "$tmp/pg" -U cardine --pwfile="$tmp/pwfile" \
      --auth-local=trust --auth-host=scram-sha-256 -E UTF8 --locale=C.UTF-8 >"$tmp/initdb.log" 2>&1 \
    || { cat "$tmp/initdb.log"; return 1; }
  "${as_server[@]}" "$bin/pg_ctl" -D "$tmp/pg" -l "$tmp/pg.log" -w -t 60 \
      -o "-p $port -k $tmp -c listen_addresses=127.0.0.1 -c fsync=off" start \
      >/dev/null || { cat "$tmp/pg.log"; return 1; }
  pg_pid=$(head -n 1 "$tmp/pg/postmaster.pid")
  export CARDINE_BENCH_HOST=127.0.0.1 CARDINE_BENCH_PORT=$port
  export CARDINE_BENCH_USER=cardine CARDINE_BENCH_PASSWORD=$password
  echo "PostgreSQL on 127.0.0.1:$port (pid $pg_pid)"
}

if [ -z "${CARDINE_BENCH_HOST:-}" ]; then
  start_postgresql || echo "PostgreSQL did not start: the benchmark runs on SQLite only."
else
  echo "PostgreSQL: ${CARDINE_BENCH_HOST}:${CARDINE_BENCH_PORT:-5432} from CARDINE_BENCH_HOST"
fi

# Keeps Qt quiet about a missing runtime folder.
mkdir -m 700 "$tmp/runtime"
export XDG_RUNTIME_DIR=$tmp/runtime
"$binary" "${bench_args[@]}"
