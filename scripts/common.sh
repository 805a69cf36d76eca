# Shared by scripts/test and scripts/demo: install what is missing, then
# configure and build one preset.
KQ_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# kq_install_packages [LIST]: the packages of LIST (default scripts/packages).
kq_install_packages() {
  local list="${1:-$KQ_ROOT/scripts/packages}"
  local missing=()
  while read -r pkg; do
    [[ -z "$pkg" || "$pkg" == \#* ]] && continue
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done < "$list"
  [[ ${#missing[@]} -eq 0 ]] && return 0
  if [[ $(id -u) -eq 0 ]]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  else
    echo "Missing Debian packages. Install them with:" >&2
    echo "  sudo apt-get install ${missing[*]}" >&2
    return 1
  fi
}

kq_build() {
  local preset="$1"
  cmake --preset "$preset" -S "$KQ_ROOT" >/dev/null
  cmake --build --preset "$preset" -j "$(nproc)"
}
