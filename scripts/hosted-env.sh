# Sourced by scripts/demo, scripts/hosted-screenshot and the kqhost tests:
# a private client set-up for kqhost runs against the embedded default.
#   kq_hosted_env BUILD_DIR [FOLDER]   makes $work (FOLDER, made afresh and
#   kept; else a fresh temporary folder that goes on exit) with
#     registry.ini   the platform's key, ClientPath = $work/client and
#                    ServerPath = $work/server; the upgrade gate closed
#     client/        CorvaneC.ini naming 127.0.0.1: the server in-process
#     server/S_PKG/  the work folder with the journal's report library
#                    QOPR52S.so, which the host's file list also names
#     com.ini        MortekS.dmMortek -> lib/libMortekS.so, the web report's
#                    probe MSXML2.XMLHTTP -> deliver/current/MSXML2.so
#     kqhost.ini     the host: company DEMO01, data in $work/data
#     data/          DEMO01.sqlite from the demo data (server and host share it)
#   and exports the KQR_ variables that point there.
kq_hosted_env() {
  local build
  build="$(cd "$1" && pwd)" || return 1
  if [[ -n "${2:-}" ]]; then
    rm -rf "$2" && mkdir -p "$2" && work="$(cd "$2" && pwd)"
  else
    work="$(mktemp -d)"
    trap 'rm -rf "$work"' EXIT
  fi
  mkdir -p "$work/client" "$work/data" "$work/tmp" "$work/server/S_PKG"
  printf '[HKEY_LOCAL_MACHINE\\Software\\KQR\\Corvane]\nClientPath=%s/client\nServerPath=%s/server\n' \
         "$work" "$work" > "$work/registry.ini"
  printf '[HKEY_LOCAL_MACHINE\\Software\\ORNX\\Kemroth]\nGoAhead=0\n' >> "$work/registry.ini"
  # The report library is loaded only from where group and others cannot write.
  local library="$build/deliver/server/QOPR52S.so"
  chmod 755 "$work/server" "$work/server/S_PKG"
  [[ -f "$library" ]] && install -m 644 "$library" "$work/server/S_PKG/QOPR52S.so"
  printf "INSERT INTO KQRFILES (NAME, MODIFY, PATH) VALUES ('qopr52s.so', '2024-01-01 00:00', '%s');\n" \
         "${library//\'/\'\'}" > "$work/files.sql"
  printf '[Server Information]\nComputerName=127.0.0.1\n' > "$work/client/CorvaneC.ini"
  printf '[MortekS.dmMortek]\nLibrary=%s/lib/libMortekS.so\nFactory=KqCreateObject\n' "$build" > "$work/com.ini"
  printf '[MSXML2.XMLHTTP]\nLibrary=%s/deliver/current/MSXML2.so\nFactory=KqCreateObject\n' "$build" >> "$work/com.ini"
  cat > "$work/kqhost.ini" <<INI
[Host]
User=DEMO
Company=DEMO01
Database=DEMO01
DataDir=$work/data
INI
  export KQR_REGISTRY="$work/registry.ini" KQR_COM_REGISTRY="$work/com.ini" \
         KQR_SERVER_DATA="$work/data" KQR_TEMP_ROOT="$work/tmp"
  # KQ_COMPANY_SQL: SQL files run on the company after the demo's.
  "$build/bin/kqtest_make_company" "$work/kqhost.ini" DEMO01 "$work/files.sql" ${KQ_COMPANY_SQL:-}
}
