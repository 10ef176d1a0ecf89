#!/usr/bin/env bash
# Builds the release tree when it is stale and runs the command-line host.
# The build is quiet: its output goes to build/release/build.log, shown only when the build fails,
# and one line on standard error says so when there is something to build. Standard output is
# the host's alone.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
tree=build/release
log="$here/$tree/build.log"

build() {
  cd "$here"
  source tools/deps.sh
  quillex_install_deps
  quillex_configure "$tree" -DCMAKE_BUILD_TYPE=Release -DQUILLEX_TESTS=OFF
  cmake --build "$tree" --target quillex-host
}

# Keeps every line in the log; says once that it is building when a line shows real work (an
# up-to-date tree only re-checks its source globs and has no work to do).
announce() {
  local line announced=
  while IFS= read -r line; do
    printf '%s\n' "$line" >>"$log.new"
    case "$line" in
      *"Re-checking globbed directories"* | "ninja: no work to do." | "ninja: Entering directory"*) ;;
      *)
        if [ -z "$announced" ]; then
          echo "quillex: building the release tree (log: $tree/build.log)..." >&2
          announced=1
        fi
        ;;
    esac
  done
}

mkdir -p "$here/$tree"
: >"$log.new"
if ! (build) 2>&1 | announce; then
  mv -f "$log.new" "$log"
  cat "$log" >&2
  echo "quillex: the build failed; its log is $tree/build.log" >&2
  exit 1
fi
mv -f "$log.new" "$log"
exec "$here/$tree/host/quillex" "$@"
