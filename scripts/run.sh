#!/usr/bin/env bash
# Builds Cardine and starts it. On the first run a demo SQLite database is
# created in the user's data folder and stored as the server settings,
# unless a server is already set up; later runs bring it up to date.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${CARDINE_BUILD_DIR:-$root/build}

"$root/scripts/install-deps.sh" run
"$root/scripts/build.sh"

data=${XDG_DATA_HOME:-$HOME/.local/share}/Velmar/Cardine
demo=$data/demo.sqlite
if [ ! -e "$demo" ]; then
  mkdir -p "$data"
  "$build/tools/cardine-db" demo --driver QSQLITE --database "$demo" </dev/null
else
  # A demo made by an earlier version opens read-only until upgraded.
  "$build/tools/cardine-db" upgrade --driver QSQLITE --database "$demo" </dev/null >/dev/null
fi
"$build/tools/cardine-db" remember --driver QSQLITE --database "$demo" </dev/null

exec "$build/src/cardine" "$@"
