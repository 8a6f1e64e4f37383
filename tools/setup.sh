#!/usr/bin/env bash
# Installs the Debian packages that are missing for a task:
#
#   tools/setup.sh         building and playing (tools/packages.txt; ./run.sh)
#   tools/setup.sh test    that and testing (tools/packages-test.txt too; ./test.sh)
#   tools/setup.sh fuzz    building and fuzzing (tools/packages-fuzz.txt too; fuzz.sh)
#
# As root it installs them with apt-get; otherwise it names them, says that
# installing needs root, prints the command to run as root and fails.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
lists=("$here/packages.txt")
case "${1:-play}" in
    play) ;;
    test) lists+=("$here/packages-test.txt") ;;
    fuzz) lists+=("$here/packages-fuzz.txt") ;;
    *)
        echo "usage: tools/setup.sh [play|test|fuzz]" >&2
        exit 2
        ;;
esac
missing=()
while read -r pkg; do
    [[ -z "$pkg" || "$pkg" == \#* ]] && continue
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$pkg")
    fi
done < <(cat "${lists[@]}")
if ((${#missing[@]} == 0)); then
    exit 0
fi
if [[ $(id -u) -eq 0 ]]; then
    echo "Installing missing packages: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
    {
        echo "These Debian packages are missing: ${missing[*]}"
        echo "Installing them needs root. As root (for example after 'su -'), run:"
        echo "  apt-get update && apt-get install --no-install-recommends ${missing[*]}"
        echo "then run this command again."
    } >&2
    exit 1
fi
