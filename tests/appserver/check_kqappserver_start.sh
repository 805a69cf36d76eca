#!/usr/bin/env bash
# check_kqappserver_start.sh EXIT_CODE STREAM FIRST_LINE OUTPUT_DIR COMMAND...
# Runs COMMAND (kqappserver and its arguments) once and compares its exit
# code and the first line of STREAM (stdout or stderr) with FIRST_LINE.
# In FIRST_LINE and COMMAND, @DIR@ stands for OUTPUT_DIR, which holds a
# file "file" and a folder "readonly" nobody may write into (a case that
# names it is skipped as root, whom that does not stop: exit 77).
set -uo pipefail
expected_rc="$1"; stream="$2"; first_line="$3"; dir="$4"; shift 4
rm -rf "$dir"; mkdir -p "$dir/readonly"; : > "$dir/file"; chmod 500 "$dir/readonly"
dir="$(cd "$dir" && pwd)"
command=()
for a in "$@"; do
  [[ "$a" == *@DIR@/readonly* && "$EUID" == 0 ]] && { echo "skipped: root writes anywhere"; exit 77; }
  command+=("${a//@DIR@/$dir}")
done
first_line="${first_line//@DIR@/$dir}"
"${command[@]}" >"$dir/stdout" 2>"$dir/stderr" </dev/null
rc=$?
got="$(head -n 1 "$dir/$stream")"
ok=1
if [[ "$rc" != "$expected_rc" ]]; then echo "exit code $rc, expected $expected_rc"; ok=0; fi
if [[ "$got" != "$first_line" ]]; then
  printf 'first line of %s:\n  got      %s\n  expected %s\n' "$stream" "$got" "$first_line"; ok=0
fi
if [[ "$ok" != 1 ]]; then cat "$dir/stdout" "$dir/stderr"; exit 1; fi
echo "ok"
