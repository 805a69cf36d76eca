#!/usr/bin/env bash
# check_hosted.sh CASE EXIT_CODE OUTPUT_DIR SETUP MAKE_COMPANY APPSERVER MORTEKS COMMAND...
# Runs COMMAND (kqhost and its arguments) against a private client set-up
# made under OUTPUT_DIR (scripts/hosted-env.sh) and compares its exit code,
# its standard output with hosted/CASE.out and, when there is one, its
# standard error with hosted/CASE.err. SETUP is
#   local     the client INI names 127.0.0.1: the server runs in-process
#   socket    kqappserver on a free loopback port, the client INI names
#             localhost and that port
#   token, token-wrong, token-none, token-missing, token-open
#             as socket, with kqappserver --token: the client INI's
#             TokenFile names the user's token file (the right secret; a
#             wrong one; no TokenFile key; a file that is not there; a file
#             others may read). The lines of the "MidasConn" alert log are
#             compared with hosted/CASE.SETUP.log (none when it is missing).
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
port=""
if [[ "$setup" == socket || "$setup" == token* ]]; then
  server_args=(--listen 127.0.0.1:0 --data "$work/data")
  token_key=""
  if [[ "$setup" == token* ]]; then
    (umask 077; printf 'DEMO:kq-secret-1\n' > "$work/server.token")
    server_args+=(--token "$work/server.token")
    token_key="TokenFile=user.token"
    case "$setup" in
      token) (umask 077; printf 'DEMO:kq-secret-1\n' > "$work/client/user.token") ;;
      token-wrong) (umask 077; printf 'DEMO:kq-secret-2\n' > "$work/client/user.token") ;;
      token-none) token_key="" ;;
      token-open) printf 'DEMO:kq-secret-1\n' > "$work/client/user.token"; chmod 0644 "$work/client/user.token" ;;
    esac
  fi
  coproc SERVER { exec "$appserver" "${server_args[@]}"; }
  server_pid=$SERVER_PID
  read -r first <&"${SERVER[0]}"
  port="${first##*:}"
  printf '[Server Information]\nComputerName=localhost\nServerPort=%s\n%s\n' "$port" "$token_key" \
    > "$work/client/CorvaneC.ini"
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
if [[ "$setup" == token* ]]; then
  expected_log="$cases/$name.$setup.log"
  [[ -f "$expected_log" ]] || expected_log=/dev/null
  # Without the CR and the time stamp; the folder and the port as words.
  cat "$work"/client/Log/Alert_MidasConn_*.log 2>/dev/null \
    | sed -e 's/\r$//' -e 's/^\[[^]]*\] //' -e "s|$work|ENV|g" -e "s/:$port:/:PORT:/" > "$work/$name.log"
  diff -u "$expected_log" "$work/$name.log" || ok=0
fi
if [[ "$ok" != 1 ]]; then echo "--- standard error:"; cat "$err"; exit 1; fi
echo "ok: $name"
