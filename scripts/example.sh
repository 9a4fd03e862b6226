#!/usr/bin/env bash
# Sets up the machine, builds the engine optimised and runs the example program on sample input it makes.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/setup.sh
cmake --preset release -DCORVANE_BENCH=OFF >/dev/null
cmake --build --preset release -j "$(nproc)" --target tree_roundtrip
out=$(mktemp -d)
build/release/examples/tree_roundtrip "$out/sample_project.txt"
echo "sample written to $out/sample_project.txt"
