#!/usr/bin/env bash
# check_hosted.sh CASE EXIT_CODE OUTPUT_DIR SETUP MAKE_COMPANY APPSERVER MORTEKS COMMAND...
# Runs COMMAND (kqhost and its arguments) against a private client set-up
# made under OUTPUT_DIR and compares its exit code, its standard output
# with hosted/CASE.out and, when there is one, its standard error with
# hosted/CASE.err. SETUP is
#   local     the client INI names 127.0.0.1: the server runs in-process
#   socket    kqappserver on a free loopback port, the client INI names
#             localhost and that port
#   noreg     the platform's registry key is missing
# The company database DEMO01 is made from the demo data; the application
# server is found through a COM registry file naming libMortekS. When there
# is a hosted/CASE.opened, the opener logs to a file (KQR_OPENER_LOG)
# that is compared with it, the plug-in's folder written PLUGINDIR.
set -uo pipefail
name="$1"; expected_rc="$2"; out_dir="$3"; setup="$4"; make_company="$5"; appserver="$6"; morteks="$7"
shift 7
cases="$(cd "$(dirname "$0")/hosted" && pwd)"
rm -rf "$out_dir"; mkdir -p "$out_dir/client" "$out_dir/data" "$out_dir/tmp"
env_dir="$(cd "$out_dir" && pwd)"

cat > "$env_dir/kqhost.ini" <<INI
[Host]
DataDir=$env_dir/data
User=DEMO
Company=DEMO01
Database=DEMO01
INI
printf '[MortekS.dmMortek]\nLibrary=%s\nFactory=KqCreateObject\n' "$morteks" > "$env_dir/com.ini"
if [[ "$setup" != noreg ]]; then
  printf '[HKEY_LOCAL_MACHINE\\Software\\KQR\\Corvane]\nClientPath=%s/client\n' "$env_dir" > "$env_dir/registry.ini"
else
  : > "$env_dir/registry.ini"
fi
# KQ_COMPANY_SQL: SQL files run on the company after the demo's.
"$make_company" "$env_dir/kqhost.ini" DEMO01 ${KQ_COMPANY_SQL:-} || exit 1

server_pid=""
if [[ "$setup" == socket ]]; then
  coproc SERVER { exec "$appserver" --listen 127.0.0.1:0 --data "$env_dir/data"; }
  server_pid=$SERVER_PID
  read -r first <&"${SERVER[0]}"
  port="${first##*:}"
  printf '[Server Information]\nComputerName=localhost\nServerPort=%s\n' "$port" > "$env_dir/client/CorvaneC.ini"
else
  printf '[Server Information]\nComputerName=127.0.0.1\n' > "$env_dir/client/CorvaneC.ini"
fi

out="$env_dir/$name.out"; err="$env_dir/$name.err"; opened="$env_dir/opened.log"
opener=()
[[ -f "$cases/$name.opened" ]] && opener=(KQR_OPENER_LOG="$opened") && : > "$opened"
(cd "$cases" && env -u LD_LIBRARY_PATH "${opener[@]}" KQR_REGISTRY="$env_dir/registry.ini" KQR_COM_REGISTRY="$env_dir/com.ini" \
   KQR_SERVER_DATA="$env_dir/data" KQR_TEMP_ROOT="$env_dir/tmp" "$@" --config "$env_dir/kqhost.ini" \
   >"$out" 2>"$err")
rc=$?
[[ -n "$server_pid" ]] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null

ok=1
if [[ "$rc" != "$expected_rc" ]]; then echo "exit code $rc, expected $expected_rc"; ok=0; fi
diff -u "$cases/$name.out" "$out" || ok=0
if [[ -f "$cases/$name.err" ]]; then diff -u "$cases/$name.err" "$err" || ok=0; fi
if [[ -f "$cases/$name.opened" ]]; then
  plugin_dir="$(dirname "${@: -1}")"
  sed "s|$plugin_dir|PLUGINDIR|g" "$opened" | diff -u "$cases/$name.opened" - || ok=0
fi
if [[ "$ok" != 1 ]]; then echo "--- standard error:"; cat "$err"; exit 1; fi
echo "ok: $name"
