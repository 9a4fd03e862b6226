#!/usr/bin/env bash
# Installs every Debian package of scripts/packages.txt (the test command's list) that this machine
# lacks, or with the argument "example" those of scripts/packages-example.txt (the main job's). Needs
# root or sudo when something is missing (apt-get). Says which package or step failed and exits
# non-zero when anything could not be installed.
#
#   scripts/setup.sh [example]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
list="$here/packages.txt"
# The test locales are for the tests only.
locales=yes
if [ "${1:-}" = example ]; then
    list="$here/packages-example.txt"
    locales=no
fi

# The locales the tests compare with: German for the foundation library's numbers (Python's locale module),
# German and Japanese for the user locale's collation and day and month names.
ensure_locale() {
    [ "$locales" = yes ] || return 0
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    local name
    for name in de_DE ja_JP; do
        if locale -a 2>/dev/null | grep -qi "^${name}\.utf-\?8$"; then continue; fi
        if ! $sudo localedef -i "$name" -f UTF-8 "$name.UTF-8"; then
            echo "setup: could not generate the locale $name.UTF-8" >&2
            exit 1
        fi
    done
}

# The main job's list is a part of the full one: a package named there only would be missing from the
# test command's set-up.
if [ "$list" = "$here/packages.txt" ]; then
    for pkg in $(sed 's/#.*//' "$here/packages-example.txt"); do
        if ! sed 's/#.*//' "$list" | grep -qx "[[:space:]]*$pkg[[:space:]]*"; then
            echo "setup: $pkg of packages-example.txt is not in packages.txt" >&2
            exit 1
        fi
    done
fi

missing=()
while read -r line; do
    pkg=${line%%#*}
    pkg=$(echo "$pkg" | tr -d '[:space:]')
    [ -n "$pkg" ] || continue
    status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$pkg")
done < "$list"

if [ ${#missing[@]} -eq 0 ]; then
    ensure_locale
    echo "setup: every package is installed"
    exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then sudo="sudo"; else
        echo "setup: missing packages (${missing[*]}) and not root, no sudo: install them by hand" >&2
        exit 1
    fi
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if ! $sudo apt-get update -q >/tmp/corvane-apt-update.log 2>&1; then
    echo "setup: 'apt-get update' failed; its output:" >&2
    tail -20 /tmp/corvane-apt-update.log >&2
    exit 1
fi
failed=()
if ! $sudo apt-get install -y -q --no-install-recommends "${missing[@]}" >/tmp/corvane-apt-install.log 2>&1; then
    # Try one by one to name the package that cannot be installed.
    for pkg in "${missing[@]}"; do
        $sudo apt-get install -y -q --no-install-recommends "$pkg" >>/tmp/corvane-apt-install.log 2>&1 \
            || failed+=("$pkg")
    done
fi
if [ ${#failed[@]} -ne 0 ]; then
    echo "setup: could not install: ${failed[*]} (log: /tmp/corvane-apt-install.log)" >&2
    exit 1
fi
ensure_locale
echo "setup: done"
