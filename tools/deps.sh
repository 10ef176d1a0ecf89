# Shared by ./test and ./quillex.sh: the Debian packages the build needs, and the configure step.
QUILLEX_PACKAGES=(
  cmake ninja-build ccache g++ pkg-config
  libgtest-dev libgmock-dev
  zlib1g-dev libzip-dev libxml2-dev libxml2-utils libuchardet-dev liburiparser-dev libgumbo-dev libglib2.0-dev libpng-dev libgif-dev libwmf-dev fonts-urw-base35
  python3-olefile python3-xlrd
)

quillex_install_deps() {
  # One question to dpkg for every package: it prints a line for each one it knows.
  local -A installed=()
  local missing=() name status p
  while read -r name status; do
    [ "$status" = "installed" ] && installed[$name]=1
  done < <(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${QUILLEX_PACKAGES[@]}" 2>/dev/null || true)
  for p in "${QUILLEX_PACKAGES[@]}"; do
    [ -n "${installed[$p]:-}" ] || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}

quillex_configure() {
  local dir=$1; shift
  local launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  # Configure again whenever the options differ from the last configure of this tree, so that a
  # new -D option is never silently ignored; the stamp is written only after cmake succeeded.
  local options stamp="$dir/.quillex-configure-options"
  options=$(printf '%s\n' "${launcher[@]}" "$@")
  # cmake's own report goes to configure.log, shown when it fails.
  if [ ! -f "$dir/build.ninja" ] || [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$options" ]; then
    mkdir -p "$dir"
    if ! cmake -S . -B "$dir" -G Ninja "${launcher[@]}" "$@" >"$dir/configure.log" 2>&1; then
      cat "$dir/configure.log" >&2
      echo "configure of $dir failed; its log is $dir/configure.log" >&2
      return 1
    fi
    printf '%s' "$options" > "$stamp"
    echo "configured $dir"
    if grep -q '^CMake Warning' "$dir/configure.log"; then
      echo "cmake warned; see $dir/configure.log"
    fi
  fi
}
