# Helpers for the stages of tools/check.

# Installs the Debian packages given that are not installed yet (CI runs as root).
need_packages() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "installing: ${missing[*]}"
  local sudo=
  [ "$(id -u)" = 0 ] || sudo=sudo
  $sudo apt-get -o DPkg::Lock::Timeout=600 update -qq </dev/null
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}" </dev/null >/dev/null
}

# The Debian archive this machine's apt takes its packages from (its first
# source that is not the security archive), so that a Debian system made for
# a stage uses the same one.
apt_archive() {
  local sources=()
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    if [ -f "$f" ]; then sources+=("$f"); fi
  done
  [ ${#sources[@]} -gt 0 ] || return 0
  cat "${sources[@]}" | sed -n -e 's/^URIs: *\([^ ]*\).*/\1/p' -e 's/^deb \(\[[^]]*\] \)\{0,1\}\([^ ]*\) .*/\2/p' |
    { grep -v -- '-security' || true; } | head -n 1
}

# The project's version, as CMakeLists.txt's project() gives it: the one place
# the scripts read it from.
project_version() {
  local version
  version=$(sed -n 's/^project(zolb VERSION \([^ )]*\).*/\1/p' "${1:-.}/CMakeLists.txt")
  [ -n "$version" ] || { echo "no version in ${1:-.}/CMakeLists.txt's project()" >&2; return 1; }
  echo "$version"
}
