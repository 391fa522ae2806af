#!/usr/bin/env bash
# A private Firebird 3 server for tests, benchmarks and the demo: its own root
# folder, a loopback port, a password generated per start. The Debian service
# and its databases are never touched.
#
#   scripts/firebird.sh start ROOT [PORT]   creates ROOT, starts the server, waits until it answers
#   scripts/firebird.sh stop ROOT           SIGTERM, then SIGKILL after 3 s
#   scripts/firebird.sh status ROOT         exit 0 when the server of ROOT answers
#   scripts/firebird.sh createdb ROOT FILE  creates a UTF8 database (FILE relative to ROOT/data)
#   scripts/firebird.sh env ROOT            prints the settings the clients read (no password)
#
# ROOT/server.env holds HOST, PORT, PID and the user; ROOT/password (mode 600)
# the password. Clients read them through QVUTEIS_FB_ROOT=ROOT, or take
# QVUTEIS_FB_PASSWORD from the environment.
set -euo pipefail

sys_root=/usr/lib/x86_64-linux-gnu/firebird/3.0
[ -d "$sys_root" ] || sys_root=$(dirname "$(ls -d /usr/lib/*/firebird/3.0/firebird.msg 2>/dev/null | head -n1)")
server_bin=/usr/sbin/firebird

die() { echo "firebird.sh: $*" >&2; exit 1; }

usage() { sed -n '5,10p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }

abs_root() {
  [ -n "${1:-}" ] || usage
  mkdir -p "$1"
  (cd "$1" && pwd -P)
}

free_port() {
  # A port nothing listens on, from the ephemeral range's lower neighbours.
  local p
  for _ in $(seq 1 200); do
    p=$(( 20000 + RANDOM % 20000 ))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then
      echo "$p"; return 0
    fi
  done
  die "no free port found"
}

read_env() {
  local root=$1
  [ -f "$root/server.env" ] || return 1
  # shellcheck disable=SC1091
  . "$root/server.env"
}

# Runs a Firebird tool with the private root's environment.
with_root() {
  local root=$1; shift
  FIREBIRD="$root" FIREBIRD_LOCK="$root/lock" FIREBIRD_TMP="$root/tmp" "$@"
}

# True when the server on the port answers as the server whose root is ROOT.
answers() {
  local root=$1 port=$2 out
  out=$(ISC_USER=SYSDBA ISC_PASSWORD="$(cat "$root/password")" with_root "$root" \
        fbsvcmgr "127.0.0.1/$port:service_mgr" info_get_env 2>/dev/null) || return 1
  local reported
  reported=$(printf '%s\n' "$out" | sed -n 's/^Server root: *//p' | sed 's:/*$::')
  [ "$reported" = "$root" ]
}

write_conf() {
  local root=$1 port=$2
  cat > "$root/firebird.conf" <<EOF
# Private test server (scripts/firebird.sh); do not use for real data.
RemoteServicePort = $port
RemoteBindAddress = 127.0.0.1
SecurityDatabase = $root/security3.fdb
TempDirectories = $root/tmp
DatabaseAccess = Restrict $root/data
ServerMode = Super
UdfAccess = None
ExternalFileAccess = None
AuthServer = Srp
AuthClient = Srp
UserManager = Srp
WireCrypt = Enabled
IpcName = qvuteis_fb_$port
EOF
}

make_root() {
  local root=$1 port=$2
  mkdir -p "$root/lock" "$root/tmp" "$root/data" "$root/intl"
  chmod 700 "$root" "$root/lock" "$root/tmp" "$root/data"
  write_conf "$root" "$port"
  # The server loads the character sets from ROOT/intl: a real copy of the
  # plug-in and its configuration, not links into the system folder.
  cp --remove-destination "$sys_root/intl/libfbintl.so" "$root/intl/"
  cp --remove-destination -L "$sys_root/intl/fbintl.conf" "$root/intl/" 2>/dev/null ||
    printf '<intl_module fbintl>\n    filename $(this)/fbintl\n</intl_module>\n' > "$root/intl/fbintl.conf"
  ln -sfn "$sys_root/plugins" "$root/plugins"
  ln -sfn "$sys_root/firebird.msg" "$root/firebird.msg"
  [ -e "$root/plugins.conf" ] || cp -L "$sys_root/plugins.conf" "$root/plugins.conf" 2>/dev/null || : > "$root/plugins.conf"
  [ -e "$root/databases.conf" ] || : > "$root/databases.conf"
}

make_security_db() {
  local root=$1
  rm -f "$root/security3.fdb"
  umask 077
  head -c 18 /dev/urandom | base64 | tr -d '/+=' > "$root/password"
  chmod 600 "$root/password"
  # Embedded access through the engine: the password travels on stdin only.
  {
    printf "CREATE DATABASE '%s/security3.fdb' USER SYSDBA DEFAULT CHARACTER SET UTF8;\n" "$root"
    printf "CREATE USER SYSDBA PASSWORD '%s' USING PLUGIN Srp;\nCOMMIT;\n" "$(cat "$root/password")"
  } | with_root "$root" isql-fb -q -b >/dev/null || die "could not create the security database"
}

start() {
  local root port pid
  root=$(abs_root "${1:-}")
  port=${2:-}
  if read_env "$root" 2>/dev/null && [ -n "${PID:-}" ] && kill -0 "$PID" 2>/dev/null; then
    answers "$root" "$PORT" && { echo "already running: $root on 127.0.0.1:$PORT"; return 0; }
    die "a server process ($PID) of $root runs but does not answer"
  fi
  [ -x "$server_bin" ] || die "$server_bin is missing: install firebird3.0-server (scripts/setup.sh)"
  command -v isql-fb >/dev/null && command -v fbsvcmgr >/dev/null ||
    die "isql-fb/fbsvcmgr are missing: install firebird3.0-utils (scripts/setup.sh)"
  [ -n "$port" ] || port=$(free_port)
  make_root "$root" "$port"
  make_security_db "$root"
  # The server itself, not the guardian: the guardian would signal whoever started it.
  FIREBIRD="$root" FIREBIRD_LOCK="$root/lock" FIREBIRD_TMP="$root/tmp" \
    setsid "$server_bin" </dev/null >"$root/server.log" 2>&1 &
  pid=$!
  printf 'HOST=127.0.0.1\nPORT=%s\nPID=%s\nFBUSER=SYSDBA\nROOT=%s\n' "$port" "$pid" "$root" > "$root/server.env"
  for _ in $(seq 1 100); do
    if answers "$root" "$port"; then
      echo "started: $root on 127.0.0.1:$port (pid $pid)"
      return 0
    fi
    kill -0 "$pid" 2>/dev/null || { cat "$root/server.log" >&2; die "the server ended at start"; }
    sleep 0.1
  done
  stop "$root" >/dev/null 2>&1 || true
  die "the server did not answer in 10 s"
}

stop() {
  local root
  root=$(abs_root "${1:-}")
  read_env "$root" || { echo "not running: $root"; return 0; }
  if [ -n "${PID:-}" ] && kill -0 "$PID" 2>/dev/null; then
    kill -TERM "$PID" 2>/dev/null || true
    for _ in $(seq 1 30); do
      kill -0 "$PID" 2>/dev/null || break
      sleep 0.1
    done
    # SIGTERM sometimes hangs in the server's shutdown.
    if kill -0 "$PID" 2>/dev/null; then
      kill -KILL "$PID" 2>/dev/null || true
    fi
  fi
  rm -f "$root/server.env"
  echo "stopped: $root"
}

status() {
  local root
  root=$(abs_root "${1:-}")
  read_env "$root" || { echo "not running: $root"; return 1; }
  answers "$root" "$PORT" && { echo "running: $root on 127.0.0.1:$PORT (pid $PID)"; return 0; }
  echo "not answering: $root"; return 1
}

createdb() {
  local root file
  root=$(abs_root "${1:-}")
  file=${2:-}
  [ -n "$file" ] || usage
  read_env "$root" || die "no server runs for $root"
  case "$file" in /*) ;; *) file="$root/data/$file" ;; esac
  [ -e "$file" ] && die "$file exists"
  printf "CREATE DATABASE '127.0.0.1/%s:%s' USER SYSDBA PASSWORD '%s' PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8;\nCOMMIT;\n" \
    "$PORT" "$file" "$(cat "$root/password")" | with_root "$root" isql-fb -q -b >/dev/null ||
    die "could not create $file"
  echo "$file"
}

env_of() {
  local root
  root=$(abs_root "${1:-}")
  read_env "$root" || die "no server runs for $root"
  printf 'QVUTEIS_FB_ROOT=%s\nhost=%s\nport=%s\nuser=%s\n' "$root" "$HOST" "$PORT" "$FBUSER"
}

cmd=${1:-}
shift || true
case "$cmd" in
  start) start "$@" ;;
  stop) stop "$@" ;;
  status) status "$@" ;;
  createdb) createdb "$@" ;;
  env) env_of "$@" ;;
  *) usage ;;
esac
