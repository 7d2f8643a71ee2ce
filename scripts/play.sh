#!/usr/bin/env bash
# Builds the game and starts it. Arguments are passed on (try --help).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target clearround
exec ./build/release/clearround "$@"
