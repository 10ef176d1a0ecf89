#!/usr/bin/env bash
# Builds the release tree when it is stale and runs the command-line host.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
(
  cd "$here"
  source tools/deps.sh
  quillex_install_deps >&2
  quillex_configure build/release -DCMAKE_BUILD_TYPE=Release -DQUILLEX_TESTS=OFF >&2
  cmake --build build/release --target quillex-host >&2
)
exec "$here/build/release/host/quillex" "$@"
