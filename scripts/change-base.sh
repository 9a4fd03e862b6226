#!/usr/bin/env bash
# Prints the commit that "the change under test" starts from, for the checks that look at changed files
# only (scripts/check-alone.sh, and the format check of scripts/test.sh); prints nothing when every
# file is to be checked.
# The base is CORVANE_ALONE_BASE when set; else the last commit of main that passed CI (the ref
# refs/corvane/ci-passed, which scripts/test.sh moves after a green run on main), or else main itself
# (main, or origin/main in a clone), as its merge base with HEAD. On main itself, where that is HEAD,
# the base is HEAD's first parent: the last commit or merge is the change. Without any of these there
# is no base.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
base=${CORVANE_ALONE_BASE:-}
if [ -z "$base" ]; then
    for ref in refs/corvane/ci-passed main origin/main; do
        if git rev-parse --verify --quiet "$ref^{commit}" >/dev/null; then
            base=$(git merge-base HEAD "$ref" || true)
            [ -n "$base" ] && break
        fi
    done
    if [ "$base" = "$(git rev-parse HEAD)" ]; then
        base=$(git rev-parse --verify --quiet HEAD^1 || true)
    fi
fi
echo "$base"
