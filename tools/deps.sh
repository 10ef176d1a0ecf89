# Shared by ./test and ./quillex.sh: the Debian packages the build needs, and the configure step.
QUILLEX_PACKAGES=(
  cmake ninja-build ccache g++ pkg-config
  libgtest-dev libgmock-dev
  zlib1g-dev libzip-dev libxml2-dev libxml2-utils libuchardet-dev liburiparser-dev libgsf-1-dev libpng-dev libwmf-dev fonts-urw-base35
)

quillex_install_deps() {
  local missing=()
  for p in "${QUILLEX_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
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
  if [ ! -f "$dir/build.ninja" ] || [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$options" ]; then
    cmake -S . -B "$dir" -G Ninja "${launcher[@]}" "$@"
    printf '%s' "$options" > "$stamp"
  fi
}
