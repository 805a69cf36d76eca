#!/usr/bin/env bash
# check_portal.sh REPLY CASE EXIT_CODE OUTPUT_DIR SETUP MAKE_COMPANY APPSERVER MORTEKS KQSTORE LAST PORTAL COMMAND...
# A submission through kqhost with the portal switched on: PORTAL (the
# portal stand-in) answers REPLY on a free loopback port, the company's
# KQRINTMA names it, and check_submit.sh runs COMMAND and checks its output
# and the stored job. The stand-in is stopped afterwards.
set -uo pipefail
reply="$1"; shift
out_dir="$3"; portal="${10}"
args=("${@:1:9}" "${@:11}")
here="$(cd "$(dirname "$0")" && pwd)"

coproc PORTAL_STANDIN { exec "$portal" "$reply"; }
portal_pid=$PORTAL_STANDIN_PID
read -r url <&"${PORTAL_STANDIN[0]}"
sql="$out_dir.portal.sql"
mkdir -p "$(dirname "$sql")"
cat > "$sql" <<SQL
UPDATE KQRINTMA SET MA003 = 'Y' WHERE MA001 = 'StartupPortal';
UPDATE KQRINTMA SET MA003 = '$url' WHERE MA001 = 'Portal WS';
SQL
KQ_COMPANY_SQL="$sql" "$here/check_submit.sh" "${args[@]}"
rc=$?
kill "$portal_pid" 2>/dev/null
wait "$portal_pid" 2>/dev/null
exit $rc
