# Throw-away database servers for the test and benchmark commands, sourced
# by them. Each server lives in $servers_tmp, listens on a free loopback port
# and is stopped by its PID when the calling script exits, whatever the
# outcome. Credentials: user $server_user, password $server_password.

servers_tmp=$(mktemp -d /tmp/cardine-servers.XXXXXX)
chmod 755 "$servers_tmp"
server_user=cardine
server_password=$(head -c 18 /dev/urandom | od -An -tx1 | tr -d ' \n')
printf '%s\n' "$server_password" > "$servers_tmp/pwfile"
chmod 644 "$servers_tmp/pwfile"
server_pids=()    # PIDs to stop
server_signals=() # the signal that shuts each one down cleanly
server_pidfiles=() # where a server that a test restarts keeps its current PID

# The state letter of PID (R, S, T for stopped, Z for a zombie...), empty
# once it is gone.
process_state() {
  sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1
}

# Whether PID has ended: gone, or a zombie its parent has not reaped yet,
# which kill -0 still finds.
process_gone() {
  local state
  state=$(process_state "$1")
  [ -z "$state" ] || [ "$state" = Z ] || [ "$state" = X ]
}

# Every process this script started, at any depth.
descendants() {
  local child
  for child in $(pgrep -P "$1"); do
    echo "$child"
    descendants "$child"
  done
}

# What a fault froze (SIGSTOP) is let go, whatever became of the run that
# froze it: a stopped process does not act on TERM, and a stopped parent
# (the runuser of a server frozen with it) never reaps its child.
# Children first: a runuser let go while its child is still stopped stops
# itself again (it follows its child's job control), for good.
resume_stopped() {
  local pid
  for pid in $(descendants $$ | tac); do
    [ "$(process_state "$pid")" = T ] && kill -CONT "$pid" 2>/dev/null
  done
  return 0
}

stop_servers() {
  local i pid
  resume_stopped
  # A restarted server has a new PID: take it from its PID file.
  for i in "${!server_pidfiles[@]}"; do
    [ -n "${server_pidfiles[$i]}" ] && [ -s "${server_pidfiles[$i]}" ] \
      && server_pids[$i]=$(head -n 1 "${server_pidfiles[$i]}")
  done
  for i in "${!server_pids[@]}"; do
    kill -"${server_signals[$i]}" "${server_pids[$i]}" 2>/dev/null
  done
  for pid in "${server_pids[@]}"; do
    for _ in $(seq 1 60); do
      process_gone "$pid" && break
      sleep 0.5
    done
    kill -KILL "$pid" 2>/dev/null
  done
  rm -rf "$servers_tmp"
}
trap stop_servers EXIT

# initdb and mariadbd refuse to run as root: run the servers as a system user.
as_server=()
if [ "$(id -u)" -eq 0 ]; then
  id cardinetest >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin cardinetest
  chown cardinetest "$servers_tmp"
  as_server=(runuser -u cardinetest --)
fi

# Below the kernel's ephemeral range: a port that an outgoing connection
# holds refuses a connect and a bind alike.
free_port() {
  local port low=32768
  read -r low _ < /proc/sys/net/ipv4/ip_local_port_range 2>/dev/null || low=32768
  [ "$low" -gt 11000 ] || low=32768
  for port in $(shuf -i 10000-$((low - 1)) -n 100); do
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

# Sets pg_port.
# A certificate authority and a server certificate for 127.0.0.1 signed by
# it, and another authority that signed nothing the servers show; the
# servers listen on 127.0.0.2 too, an address their certificate does not
# name. Exports
# CARDINE_TEST_CA_FILE and CARDINE_TEST_OTHER_CA_FILE.
make_test_certificates() {
  local dir=$servers_tmp/tls
  [ -s "$dir/server.pem" ] && return 0
  mkdir -p "$dir"
  {
    openssl req -x509 -newkey rsa:2048 -nodes -days 3 -subj "/CN=Cardine test CA" \
        -keyout "$dir/ca.key" -out "$dir/ca.pem" &&
    openssl req -x509 -newkey rsa:2048 -nodes -days 3 -subj "/CN=Another CA" \
        -keyout "$dir/other-ca.key" -out "$dir/other-ca.pem" &&
    openssl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" \
        -keyout "$dir/server.key" -out "$dir/server.csr" &&
    printf 'subjectAltName=IP:127.0.0.1\n' > "$dir/server.ext" &&
    openssl x509 -req -in "$dir/server.csr" -CA "$dir/ca.pem" -CAkey "$dir/ca.key" -CAcreateserial \
        -days 3 -extfile "$dir/server.ext" -out "$dir/server.pem"
  } >"$dir/openssl.log" 2>&1 || { cat "$dir/openssl.log"; return 1; }
  chmod 600 "$dir/server.key"
  [ ${#as_server[@]} -gt 0 ] && chown cardinetest "$dir/server.key" "$dir/server.pem"
  export CARDINE_TEST_CA_FILE=$dir/ca.pem CARDINE_TEST_OTHER_CA_FILE=$dir/other-ca.pem
}

start_postgresql() {
  local bin tmp=$servers_tmp
  bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
  [ -n "$bin" ] || { echo "PostgreSQL binaries not found"; return 1; }
  pg_port=$(free_port) || return 1
  "${as_server[@]}" "$bin/initdb" -D "$tmp/pg" -U "$server_user" --pwfile="$tmp/pwfile" \
      --auth-local=trust --auth-host=scram-sha-256 -E UTF8 --locale=C.UTF-8 >"$tmp/initdb.log" 2>&1 \
    || { cat "$tmp/initdb.log"; return 1; }
  # TLS with a throw-away certificate authority, for the tests of encrypted
  # connections; clients that ask for none still connect in clear.
  make_test_certificates || return 1
  "${as_server[@]}" "$bin/pg_ctl" -D "$tmp/pg" -l "$tmp/pg.log" -w -t 60 \
      -o "-p $pg_port -k $tmp -c listen_addresses=127.0.0.1,127.0.0.2 -c fsync=off -c max_connections=200 -c ssl=on -c ssl_cert_file=$tmp/tls/server.pem -c ssl_key_file=$tmp/tls/server.key" start \
      >/dev/null || { cat "$tmp/pg.log"; return 1; }
  server_pids+=("$(head -n 1 "$tmp/pg/postmaster.pid")")
  server_signals+=(INT) # fast shutdown
  server_pidfiles[$((${#server_pids[@]} - 1))]=$tmp/pg/postmaster.pid
  # Lets the tests of lost connections restart this server for real:
  # CARDINE_TEST_PG_CTL restart (or stop, then restart).
  printf '#!/bin/sh\nexec %s "%s/pg_ctl" -D "%s/pg" -l "%s/pg.log" -w -t 60 "$@"\n' \
    "${as_server[*]}" "$bin" "$tmp" "$tmp" > "$tmp/pg_ctl.sh"
  chmod 755 "$tmp/pg_ctl.sh"
  export CARDINE_TEST_PG_CTL=$tmp/pg_ctl.sh
  echo "PostgreSQL on 127.0.0.1:$pg_port (pid ${server_pids[-1]})"
}

# Sets my_port.
start_mariadb() {
  local tmp=$servers_tmp install=mariadb-install-db server=mariadbd client=mariadb
  my_port=$(free_port) || return 1
  command -v $install >/dev/null || install=mysql_install_db
  command -v $client >/dev/null || client=mysql
  [ -x /usr/sbin/mariadbd ] && server=/usr/sbin/mariadbd
  "${as_server[@]}" $install --no-defaults --datadir="$tmp/my" --auth-root-authentication-method=normal \
      --skip-test-db >"$tmp/my-install.log" 2>&1 || { cat "$tmp/my-install.log"; return 1; }
  # TLS as PostgreSQL has it; clients that ask for none go in clear.
  make_test_certificates || return 1
  "${as_server[@]}" $server --no-defaults --datadir="$tmp/my" --socket="$tmp/my.sock" \
      --port="$my_port" --bind-address=127.0.0.1,127.0.0.2 --pid-file="$tmp/my.pid" --log-error="$tmp/my.err" \
      --skip-log-bin --innodb-flush-log-at-trx-commit=0 --max-connections=300 \
      --ssl-cert="$tmp/tls/server.pem" --ssl-key="$tmp/tls/server.key" --ssl-ca="$tmp/tls/ca.pem" \
      >>"$tmp/my.err" 2>&1 &
  # Until the server writes its own PID, stop it through its launcher.
  server_pids+=("$!")
  server_signals+=(TERM)
  wait_for 60 $client --no-defaults -S "$tmp/my.sock" -uroot -e "SELECT 1" \
    || { cat "$tmp/my.err"; return 1; }
  wait_for 10 test -s "$tmp/my.pid"
  [ -s "$tmp/my.pid" ] && server_pids[-1]=$(cat "$tmp/my.pid")
  $client --no-defaults -S "$tmp/my.sock" -uroot <<SQL || return 1
CREATE USER '$server_user'@'127.0.0.1' IDENTIFIED BY '$server_password';
CREATE USER '$server_user'@'localhost' IDENTIFIED BY '$server_password';
GRANT ALL PRIVILEGES ON *.* TO '$server_user'@'127.0.0.1' WITH GRANT OPTION;
GRANT ALL PRIVILEGES ON *.* TO '$server_user'@'localhost' WITH GRANT OPTION;
FLUSH PRIVILEGES;
SQL
  # Lets the test of a frozen server stop and resume this one.
  export CARDINE_TEST_MY_PIDFILE=$tmp/my.pid
  echo "MariaDB on 127.0.0.1:$my_port (pid ${server_pids[-1]})"
}

# A throw-away X server for the tests that need real windows. Sets DISPLAY.
start_xvfb() {
  local fd_file=$servers_tmp/xvfb.display
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset \
      3>"$fd_file" >"$servers_tmp/xvfb.log" 2>&1 &
  server_pids+=("$!")
  server_signals+=(TERM)
  wait_for 20 test -s "$fd_file" || { cat "$servers_tmp/xvfb.log"; return 1; }
  export DISPLAY=":$(head -n 1 "$fd_file")"
  echo "Xvfb on $DISPLAY (pid ${server_pids[-1]})"
  # A window manager, as on a desktop: it is what maximises a window.
  if command -v openbox >/dev/null; then
    openbox --sm-disable >"$servers_tmp/openbox.log" 2>&1 &
    server_pids+=("$!")
    server_signals+=(TERM)
    sleep 1 # lets it take the screen before the first window maps
  fi
}
