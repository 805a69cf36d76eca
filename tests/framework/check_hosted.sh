#!/usr/bin/env bash
# check_hosted.sh CASE EXIT_CODE OUTPUT_DIR SETUP MAKE_COMPANY APPSERVER MORTEKS COMMAND...
# Runs COMMAND (kqhost and its arguments) against a private client set-up
# made under OUTPUT_DIR (scripts/hosted-env.sh) and compares its exit code,
# its standard output with hosted/CASE.out and, when there is one, its
# standard error with hosted/CASE.err. SETUP is
#   local     the client INI names 127.0.0.1: the server runs in-process
#   socket    kqappserver on a free loopback port, the client INI names
#             localhost and that port
# The company database DEMO01 is made from the demo data; the application
# server is found through a COM registry file naming libMortekS. When there
# is a hosted/CASE.opened, the opener logs to a file (KQR_OPENER_LOG)
# that is compared with it, the plug-in's folder written PLUGINDIR; a
# hosted/CASE.html is compared with the report the run wrote. In standard
# output the run's folder reads @WORK@ and the private temporary folder
# kqr-UID. The web report's probe is a fixture that needs no network.
set -uo pipefail
name="$1"; expected_rc="$2"; out_dir="$3"; setup="$4"; make_company="$5"; appserver="$6"; morteks="$7"
shift 7
cases="$(cd "$(dirname "$0")/hosted" && pwd)"
build="$(cd "$(dirname "$make_company")/.." && pwd)"
source "$(dirname "$0")/../../scripts/hosted-env.sh"
kq_hosted_env "$build" "$out_dir" || exit 1
printf '[MortekS.dmMortek]\nLibrary=%s\nFactory=KqCreateObject\n' "$morteks" > "$work/com.ini"
# The web report's probe answers without a network.
printf '[MSXML2.XMLHTTP]\nLibrary=%s/reportlibs/probe/MSXML2.so\nFactory=KqCreateObject\n' "$build" >> "$work/com.ini"

server_pid=""
if [[ "$setup" == socket ]]; then
  coproc SERVER { exec "$appserver" --listen 127.0.0.1:0 --data "$work/data"; }
  server_pid=$SERVER_PID
  read -r first <&"${SERVER[0]}"
  port="${first##*:}"
  printf '[Server Information]\nComputerName=localhost\nServerPort=%s\n' "$port" > "$work/client/CorvaneC.ini"
fi

out="$work/$name.out"; err="$work/$name.err"; opened="$work/opened.log"
opener=()
[[ -f "$cases/$name.opened" ]] && opener=(KQR_OPENER_LOG="$opened") && : > "$opened"
(cd "$cases" && env -u LD_LIBRARY_PATH "${opener[@]}" "$@" --config "$work/kqhost.ini" >"$out" 2>"$err")
rc=$?
[[ -n "$server_pid" ]] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null

# The run's folder and the user's private temporary folder vary.
sed -i -e "s|$work|@WORK@|g" -e "s|kqr-$(id -u)|kqr-UID|g" "$out"
ok=1
if [[ "$rc" != "$expected_rc" ]]; then echo "exit code $rc, expected $expected_rc"; ok=0; fi
diff -u "$cases/$name.out" "$out" || ok=0
if [[ -f "$cases/$name.err" ]]; then diff -u "$cases/$name.err" "$err" || ok=0; fi
if [[ -f "$cases/$name.opened" ]]; then
  plugin_dir="$(dirname "${@: -1}")"
  sed "s|$plugin_dir|PLUGINDIR|g" "$opened" | diff -u "$cases/$name.opened" - || ok=0
fi
# A report the run wrote into the private temporary folder.
if [[ -f "$cases/$name.html" ]]; then
  diff -u "$cases/$name.html" "$work/tmp/kqr-$(id -u)/"QOPR52-*.html || ok=0
fi
if [[ "$ok" != 1 ]]; then echo "--- standard error:"; cat "$err"; exit 1; fi
echo "ok: $name"
