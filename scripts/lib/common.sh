# shellcheck shell=bash
# Every script starts by sourcing this file, which also installs whatever the machine lacks.

set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
readonly root

fail() {
    echo "$(basename "$0"): $*" >&2
    exit 2
}

# configure PRESET [CMAKE_ARG...]
configure() (
    cd "$root"
    cmake --preset "$@" >/dev/null
)

# build PRESET TARGET...
build() (
    cd "$root"
    configure "$1"
    cmake --build --preset "$1" --target "${@:2}"
)

# shellcheck source=scripts/lib/packages.sh
source "$root/scripts/lib/packages.sh"

# One check serves a script and all the scripts that it starts.
if [[ ! ${TESMAR_PACKAGES_CHECKED:-} ]]; then
    install_missing_packages
    export TESMAR_PACKAGES_CHECKED=1
fi
