#!/usr/bin/env bash
# check_kqstore.sh CASE EXIT_CODE OUTPUT_DIR SETUP WRITER APPSERVER KQSTORE ARGS...
# Fills OUTPUT_DIR/data through the server under a fixed clock (KQR_NOW),
# in-process (SETUP local) or through kqappserver (socket), or leaves it
# missing (none); then runs KQSTORE --data OUTPUT_DIR/data ARGS and compares
# its exit code, its standard output with kqstore/CASE.out and, when there
# is one, its standard error with kqstore/CASE.err, and that it left no
# file in the data folder.
set -uo pipefail
name="$1"; expected_rc="$2"; out_dir="$3"; setup="$4"; writer="$5"; appserver="$6"; kqstore="$7"
shift 7
cases="$(cd "$(dirname "$0")/kqstore" && pwd)"
rm -rf "$out_dir"; mkdir -p "$out_dir"
data="$(cd "$out_dir" && pwd)/data"
export KQR_NOW=2024-01-02T08:30:15 KQR_ACP=936
unset KQR_SERVER_DATA LD_LIBRARY_PATH
case "$setup" in
  local) "$writer" "$data" || exit 1 ;;
  socket) "$writer" "$data" "$appserver" || exit 1 ;;
esac
out="$out_dir/$name.out"; err="$out_dir/$name.err"
"$kqstore" --data "$data" "$@" >"$out" 2>"$err"
rc=$?
sed -i "s|$data|DATA|g" "$err"
ok=1
# Reading leaves the folder as it was.
if [[ -d "$data" ]] && ls "$data" | grep -qE -- '-(wal|shm)$'; then echo "kqstore left files in the data folder"; ok=0; fi
if [[ "$rc" != "$expected_rc" ]]; then echo "exit code $rc, expected $expected_rc"; ok=0; fi
diff -u "$cases/$name.out" "$out" || ok=0
if [[ -f "$cases/$name.err" ]]; then diff -u "$cases/$name.err" "$err" || ok=0; fi
if [[ "$ok" != 1 ]]; then echo "--- standard error:"; cat "$err"; exit 1; fi
echo "ok: $name"
