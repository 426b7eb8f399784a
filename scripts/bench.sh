#!/usr/bin/env bash
# Builds Cardine and runs the benchmarks, each printing its summary table:
# the list model on SQLite, PostgreSQL and MariaDB, then the save of a protocol form
# on SQLite, PostgreSQL and MariaDB, then several client processes saving
# protocols at once on the same three, then the list filter while keys are
# typed (no database), then the opening of a protocol's recruitment view on
# the three, then the questions' work list and a question's window on the
# three. A server is the one named by CARDINE_BENCH_HOST
# (PostgreSQL) or CARDINE_BENCH_MYSQL_HOST (MariaDB), each with _PORT,
# _USER and _PASSWORD, when set; otherwise a throw-away one that this script
# starts on a loopback port and stops by PID, whatever the outcome. The
# field-save and recruitment benches count statements on PostgreSQL in the
# server's log,
# CARDINE_BENCH_PG_LOG (set here for the throw-away server; the session's
# statements are logged while counted, which takes a superuser).
# --only=sqltablemodel, --only=fieldsave, --only=concurrency,
# --only=filter, --only=recruitment or --only=questions runs one benchmark. Extra arguments go to the benchmarks
# that run (for instance --engines=sqlite, which the filter ignores, or
# --benchmark_filter=load, which the concurrent saves ignore); a
# benchmark's own options, such as --rows=1000,10000 of the list model or
# --clients=1,2,4,8 of the concurrent saves, need --only.
set -uo pipefail
only=
bench_args=()
for arg in "$@"; do
  case $arg in
    --only=*) only=${arg#--only=} ;;
    *) bench_args+=("$arg") ;;
  esac
done
case $only in
  '') benchmarks=(sqltablemodel fieldsave concurrency filter recruitment questions) ;;
  sqltablemodel|fieldsave|concurrency|filter|recruitment|questions) benchmarks=("$only") ;;
  *) echo "unknown benchmark '$only': sqltablemodel, fieldsave, concurrency, filter, recruitment or questions"; exit 1 ;;
esac

root=$(cd "$(dirname "$0")/.." && pwd)
build=${CARDINE_BUILD_DIR:-$root/build}

"$root/scripts/install-deps.sh" bench || exit 1
"$root/scripts/build.sh" || exit 1
for name in "${benchmarks[@]}"; do
  [ -x "$build/bench/bench_$name" ] \
    || { echo "$build/bench/bench_$name was not built (is libbenchmark-dev installed?)"; exit 1; }
done

. "$root/scripts/lib/servers.sh"

start_bench_postgresql() {
  start_postgresql || return 1
  export CARDINE_BENCH_HOST=127.0.0.1 CARDINE_BENCH_PORT=$pg_port
  export CARDINE_BENCH_USER=$server_user CARDINE_BENCH_PASSWORD=$server_password
  # The field-save bench counts a save's round trips in the statement log.
  export CARDINE_BENCH_PG_LOG=$servers_tmp/pg.log
}

start_bench_mariadb() {
  start_mariadb || return 1
  export CARDINE_BENCH_MYSQL_HOST=127.0.0.1 CARDINE_BENCH_MYSQL_PORT=$my_port
  export CARDINE_BENCH_MYSQL_USER=$server_user CARDINE_BENCH_MYSQL_PASSWORD=$server_password
}

# The filter alone needs no server.
if [ "${benchmarks[*]}" = filter ]; then
  :
elif [ -z "${CARDINE_BENCH_HOST:-}" ]; then
  start_bench_postgresql || echo "PostgreSQL did not start: the benchmarks run without it."
else
  echo "PostgreSQL: ${CARDINE_BENCH_HOST}:${CARDINE_BENCH_PORT:-5432} from CARDINE_BENCH_HOST"
fi
if [ "${benchmarks[*]}" != filter ]; then
  if [ -z "${CARDINE_BENCH_MYSQL_HOST:-}" ]; then
    start_bench_mariadb || echo "MariaDB did not start: the benchmarks run without it."
  else
    echo "MariaDB: ${CARDINE_BENCH_MYSQL_HOST}:${CARDINE_BENCH_MYSQL_PORT:-3306} from CARDINE_BENCH_MYSQL_HOST"
  fi
fi

# Keeps Qt quiet about a missing runtime folder.
mkdir -m 700 "$servers_tmp/runtime"
export XDG_RUNTIME_DIR=$servers_tmp/runtime
status=0
for name in "${benchmarks[@]}"; do
  echo "=== bench_$name ==="
  "$build/bench/bench_$name" "${bench_args[@]}" || status=$?
done
exit $status
