# shellcheck shell=bash
# The Debian packages that the scripts need, and their installation.

readonly packages=(
    cmake g++ ninja-build
    clang-format clang-tidy
    googletest libbenchmark-dev libgtest-dev
    g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix
    fonts-wine wine wine32:i386 wine64 xauth xvfb
    qemu-user
)

readonly wine_home=/usr/lib/wine

as_root() {
    if ((EUID == 0)); then "$@"; else sudo "$@"; fi
}

apt_get() {
    as_root env DEBIAN_FRONTEND=noninteractive \
        apt-get -qq -o Dpkg::Use-Pty=0 -o DPkg::Lock::Timeout=300 "$@" </dev/null >&2
}

# Some kernels refuse 32-bit programs. TESMAR_EMULATE_WIN32=1 chooses emulation on any kernel.
win32_needs_emulation() {
    [[ ${TESMAR_EMULATE_WIN32:-} == 1 ]] || ! "$wine_home/wine" --version &>/dev/null
}

# Under QEMU 7 a Wine process takes most of a minute to start and hangs when a thread ends. The
# backports source is used for this one installation and is not added to the machine's own.
install_recent_qemu() {
    dpkg --compare-versions "$(dpkg-query -W -f '${Version}' qemu-user)" ge 1:10 && return

    local suite mirror state
    suite=$(sed -n 's/^VERSION_CODENAME=//p' /etc/os-release)
    apt_get update
    # shellcheck disable=SC2016  # apt expands the field
    mirror=$(apt-get indextargets --format '$(REPO_URI)' 'Label: Debian' "Codename: $suite" | sed -n 1p)
    [[ $mirror ]] || fail "apt has no Debian $suite source to take $suite-backports from"

    echo "Installing qemu-user from $suite-backports, to run 32-bit programs" >&2
    state=$(mktemp -d)
    chmod a+rx "$state"
    mkdir "$state/lists"
    echo "deb [arch=amd64] $mirror $suite-backports main" >"$state/sources.list"
    local backports=(-o "Dir::Etc::SourceList=$state/sources.list" -o Dir::Etc::SourceParts=-
        -o "Dir::State::Lists=$state/lists")
    apt_get "${backports[@]}" update
    apt_get "${backports[@]}" install -y --no-install-recommends -t "$suite-backports" qemu-user
    as_root rm -r "$state"
}

install_missing_packages() {
    command -v dpkg-query >/dev/null || fail "these scripts need Debian; see the README"

    local package missing=()
    for package in "${packages[@]}"; do
        [[ $(dpkg-query -W -f '${db:Status-Status}' "$package" 2>/dev/null) == installed* ]] ||
            missing+=("$package")
    done
    if ((${#missing[@]})); then
        echo "Installing ${missing[*]}" >&2
        as_root dpkg --add-architecture i386
        apt_get update
        apt_get install -y --no-install-recommends "${missing[@]}"
    fi
    if win32_needs_emulation; then install_recent_qemu; fi
}
