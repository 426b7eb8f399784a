#!/usr/bin/env bash
# Cardine on replicated servers, apart from the main test command (it needs
# galera-4 and takes several minutes): starts a 3-node MariaDB Galera
# cluster and a PostgreSQL primary with a streaming hot standby on loopback
# ports, and a single MariaDB server to compare with; then
#  - the concurrency benchmark on the single server and on the cluster,
#    its clients spread over the three nodes (--clients=8 --saves=500 by
#    default; other bench_concurrency options pass through);
#  - the failover test: a session on the PostgreSQL primary goes on, on the
#    promoted standby, once the primary is stopped; and one on a Galera node
#    goes on, on another node, once its node is stopped.
# Every server is stopped by its PID when the script ends, whatever the
# outcome. Exits non-zero when a run is not clean. --only=bench or
# --only=failover runs one part.
set -uo pipefail
only=
bench_args=()
for arg in "$@"; do
  case $arg in
    --only=*) only=${arg#--only=} ;;
    *) bench_args+=("$arg") ;;
  esac
done
[ ${#bench_args[@]} -eq 0 ] && bench_args=(--clients=1,8 --saves=500 --modes=insert,update)

root=$(cd "$(dirname "$0")/.." && pwd)
build=${CARDINE_BUILD_DIR:-$root/build}

"$root/scripts/install-deps.sh" cluster || exit 1
"$root/scripts/build.sh" || exit 1

. "$root/scripts/lib/servers.sh"
. "$root/scripts/lib/cluster.sh"
mkdir -m 700 "$servers_tmp/runtime"
export XDG_RUNTIME_DIR=$servers_tmp/runtime

failed=()

if [ -z "$only" ] || [ "$only" = bench ]; then
  [ -x "$build/bench/bench_concurrency" ] || { echo "bench_concurrency was not built (libbenchmark-dev?)"; exit 1; }
  export CARDINE_BENCH_MYSQL_USER=$server_user CARDINE_BENCH_MYSQL_PASSWORD=$server_password
  if start_mariadb; then
    echo "=== bench_concurrency, one MariaDB server ==="
    CARDINE_BENCH_MYSQL_HOST=127.0.0.1 CARDINE_BENCH_MYSQL_PORT=$my_port \
      "$build/bench/bench_concurrency" --engines=mariadb "${bench_args[@]}" | tee "$servers_tmp/bench-single.txt" \
      || failed+=("benchmark on one server")
  else
    failed+=("MariaDB (did not start)")
  fi
  if start_galera; then
    echo "=== bench_concurrency, Galera cluster of 3 nodes ==="
    CARDINE_BENCH_MYSQL_HOST=$galera_hosts \
      "$build/bench/bench_concurrency" --engines=mariadb "${bench_args[@]}" | tee "$servers_tmp/bench-galera.txt" \
      || failed+=("benchmark on the cluster")
    grep -q "^MariaDBx3: 0 refused, 0 lost or misplaced at every N" "$servers_tmp/bench-galera.txt" \
      || failed+=("benchmark on the cluster (refused, lost or misplaced saves)")
  else
    failed+=("Galera cluster (did not start)")
  fi
fi

if [ -z "$only" ] || [ "$only" = failover ]; then
  [ -n "${galera_hosts:-}" ] || start_galera || failed+=("Galera cluster (did not start)")
  if start_postgresql_pair; then
    echo "=== Failover ==="
    CARDINE_TEST_USER=$server_user CARDINE_TEST_PASSWORD=$server_password QT_QPA_PLATFORM=offscreen \
    CARDINE_TEST_PG_PRIMARY=127.0.0.1:$pg_primary_port CARDINE_TEST_PG_STANDBY=127.0.0.1:$pg_standby_port \
    CARDINE_TEST_GALERA_HOSTS=${galera_hosts:-} \
    CARDINE_TEST_GALERA_CTL=$servers_tmp/galera-stop.sh \
      "$build/tests/connection/tst_failover" || failed+=("failover test")
  else
    failed+=("PostgreSQL primary and standby (did not start)")
  fi
fi

if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "The cluster runs passed."
