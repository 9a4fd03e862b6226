#!/usr/bin/env bash
# Measures what CI costs: runs every CI step (scripts/test.sh) in a fresh build folder with ccache off
# and prints the wall and CPU seconds (user + sys) of each step and in total. The folder is removed after.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scratch=$(mktemp -d "${TMPDIR:-/tmp}/corvane-cost.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
# mktemp makes the folder private; the tests that run a program as another user (nobody) need to reach
# the libraries built inside it, as they do in the checkout's own build folder.
chmod 755 "$scratch"
export CCACHE_DISABLE=1 CORVANE_BUILD_ROOT="$scratch"
bash scripts/test.sh
