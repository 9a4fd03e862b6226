#!/usr/bin/env bash
# Checks that the C and C++ sources are formatted as clang-format makes them with the repository's
# .clang-format; names every file that differs and exits non-zero when there is one.
#
#   scripts/format-check.sh          every tracked .cpp/.h/.c of the repository (a few seconds)
#   scripts/format-check.sh COMMIT   only those added, copied, modified or renamed since COMMIT
#                                    (committed or not; deleted files are left out), or every one
#                                    when .clang-format changed since
#
# Fix a file with `clang-format -i FILE`. Formatting differs between clang-format versions; the project
# uses Debian's (scripts/packages.txt).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

if ! command -v clang-format >/dev/null 2>&1; then
    bash scripts/setup.sh
fi

# Every folder, so that a new family's folder is checked from its first file on.
pathspecs=('*.cpp' '*.h' '*.c')

files=()
if [ $# -eq 0 ]; then
    mapfile -t files < <(git ls-files -- "${pathspecs[@]}")
elif [ $# -eq 1 ]; then
    if ! git rev-parse --verify --quiet "$1^{commit}" >/dev/null; then
        echo "format-check: '$1' is not a commit" >&2
        exit 2
    fi
    if git diff --quiet "$1" -- .clang-format; then
        mapfile -t files < <(git diff --name-only --diff-filter=ACMR "$1" -- "${pathspecs[@]}")
    else
        mapfile -t files < <(git ls-files -- "${pathspecs[@]}")
    fi
else
    echo "usage: $0 [COMMIT]" >&2
    exit 2
fi

if [ ${#files[@]} -eq 0 ]; then
    echo "format-check: no files to check"
    exit 0
fi

# clang-format runs over batches of the files, one batch a core: --dry-run reports each difference as
# an error line "FILE:LINE:COLUMN: error: code should be clang-formatted"; any other output is a failure
# of its own.
status=0
report=$(printf '%s\0' "${files[@]}" |
    xargs -0 -n 200 -P "$(nproc)" clang-format --dry-run --Werror 2>&1) || status=$?
if [ $status -eq 0 ]; then
    echo "format-check: ${#files[@]} files formatted ($(clang-format --version))"
    exit 0
fi
mapfile -t drifted < <(printf '%s\n' "$report" |
    sed -n 's/^\(.*\):[0-9][0-9]*:[0-9][0-9]*: error: code should be clang-formatted.*$/\1/p' | sort -u)
if [ ${#drifted[@]} -eq 0 ]; then
    echo "format-check: clang-format failed (exit $status):" >&2
    printf '%s\n' "$report" | head -20 >&2
    exit 1
fi
echo "format-check: ${#drifted[@]} of ${#files[@]} files differ from clang-format's output:" >&2
printf '  %s\n' "${drifted[@]}" >&2
echo "format-check: fix with: clang-format -i FILE..." >&2
exit 1
