#!/usr/bin/env bash
# Runs Brimlark as a new user would on Debian 13's default desktop: GNOME on Wayland, the program
# on XWayland. A minimal Debian 13 root made with debootstrap gets GNOME Shell, the desktop portal
# and a clean clone of REF (default: this checkout's HEAD), built there with `make deps` and CMake.
# A new user (gnomeuser, a throw-away home) then runs a headless GNOME Shell with a 1920×1080
# virtual monitor inside a private network namespace, and scripts/check-gnome-session.py drives it
# through the shell's own interfaces: the pointer and the keyboard, screenshots, the window list.
# It prints PASS or FAIL for every step and ends with a count; the screenshots, Brimlark's debug
# log and the shell's log stay in the output folder.
#
#   scripts/check-gnome.sh [REF]
#
# Needs root (it asks for sudo otherwise) and is not part of `make test`. A first run downloads
# some 700 MB of packages and builds the program: a quarter of an hour with JOBS=3; a run in a
# kept root takes a few minutes. Settings from the environment:
#   MIRROR     the Debian mirror (default: the first one this machine's apt uses, else deb.debian.org)
#   ROOTS_DIR  where a new root is made (default: /var/tmp); it needs some 4 GB free
#   ROOT       a root folder to use: made when missing, reused (packages, build) when present, and
#              kept afterwards
#   KEEP_ROOT  set to 1 to keep a root made by this run
#   JOBS       parallel build jobs in the root (default: all cores)
#   OUT_DIR    where the screenshots and logs go (default: a new folder beside the root)
#   INSTALL    `entry` (the default): the desktop entry goes to the user's applications folder with
#              Exec at the build's program; `make`: `make install PREFIX=$HOME/.local` as the user
#              (a release build of its own, some minutes more)
#   SHORTCUTS_CHOICE  `dialog` (the default): GNOME's "Add Keyboard Shortcuts" dialog is answered
#              with Add when it shows; `seed`: the choice it stores is written beforehand (gsettings)
#   KEYBOARD_HOLDER  `wayland` (the default): the shortcuts are pressed while a native Wayland window
#              has the keyboard; `x11`: while an X11 one has it (a control for the check itself)
#   CHECK_VERBOSE  set to 1 to log each key press with its time
#   REPO       the git repository REF is taken from (default: this checkout's)
set -euo pipefail

ref=${1:-HEAD}
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

if [ "$(id -u)" -ne 0 ]; then
    exec sudo --preserve-env=MIRROR,ROOTS_DIR,ROOT,KEEP_ROOT,JOBS,OUT_DIR,INSTALL,SHORTCUTS_CHOICE,KEYBOARD_HOLDER,CHECK_VERBOSE,REPO "$0" "$@"
fi

for tool in debootstrap nsenter unshare; do
    if ! command -v "$tool" >/dev/null; then
        apt-get install -y -qq debootstrap util-linux
    fi
done

if [ -z "${MIRROR:-}" ]; then
    MIRROR=$(grep -hsoE '(URIs:|^deb)[[:space:]]+https?://[^[:space:]]+/debian/?([[:space:]]|$)' \
        /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources |
        grep -oE 'https?://[^[:space:]]+' | head -n 1 || true)
    MIRROR=${MIRROR:-http://deb.debian.org/debian}
fi
roots_dir=${ROOTS_DIR:-/var/tmp}
jobs=${JOBS:-$(nproc)}
install_mode=${INSTALL:-entry}
case "$install_mode" in
entry | make) ;;
*)
    echo "check-gnome: INSTALL is entry or make, not '$install_mode'" >&2
    exit 2
    ;;
esac
repo=$(cd "${REPO:-$source_dir}" && pwd)
commit=$(git -C "$repo" rev-parse --verify "$ref^{commit}")

mkdir -p "$roots_dir"
if [ -n "${ROOT:-}" ]; then
    root=$(realpath -m "$ROOT")
    keep=1
    mkdir -p "$root"
else
    root=$(mktemp -d "$roots_dir/brimlark-gnome.XXXXXX")
    # The root's own / : the session's user must get through it.
    chmod 755 "$root"
    keep=${KEEP_ROOT:-0}
fi
out=${OUT_DIR:-$root.out-$(date +%Y%m%d-%H%M%S)}
mkdir -p "$out"
out=$(realpath "$out")

user=gnomeuser
uid=4141
home=/home/$user
src=/opt/brimlark # the clone, readable by the user
ns_pid=

# Every process that runs in the root was started by this run: they are ended one by one (the
# namespace's holder last), then /proc, /sys and /dev are detached before anything is removed.
stop_root_processes() {
    local pid signal
    for signal in TERM KILL; do
        for pid in $(ls /proc | grep -E '^[0-9]+$'); do
            if [ "$(readlink "/proc/$pid/root" 2>/dev/null)" = "$root" ]; then
                kill -s "$signal" "$pid" 2>/dev/null || true
            fi
        done
        [ "$signal" = TERM ] && sleep 2
    done
    if [ -n "$ns_pid" ]; then
        kill "$ns_pid" 2>/dev/null || true
    fi
}
cleanup() {
    local status=$?
    stop_root_processes
    for dir in run/user/$uid dev sys proc; do
        if mountpoint -q "$root/$dir"; then
            umount -R -l "$root/$dir"
        fi
    done
    if [ "$keep" = 1 ]; then
        echo "check-gnome: the root stays in $root"
    else
        rm -rf --one-file-system "$root"
    fi
    echo "check-gnome: screenshots and logs are in $out"
    exit "$status"
}
trap cleanup EXIT

step_start=0
step() {
    step_start=$(date +%s)
    echo "check-gnome: $*"
}
took() {
    local seconds=$(($(date +%s) - step_start))
    printf 'check-gnome: %s took %dm%02ds\n' "$1" $((seconds / 60)) $((seconds % 60))
}

in_root() {
    chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb DEBIAN_FRONTEND=noninteractive \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
}

# apt's and the build's output go to a log in the output folder, its end shown when a step fails.
quietly() {
    if ! "$@" >>"$out/prepare.log" 2>&1; then
        tail -n 40 "$out/prepare.log" >&2
        return 1
    fi
}

# What the session needs besides the program's own dependencies (`make deps`): the shell and
# Xwayland, the portal with GNOME's backend and the settings' shortcuts provider (which asks the
# user), the bus, the accessibility bus, a native Wayland window (zenity is GTK 4) and Python
# with D-Bus, GObject and the imaging library for the driver.
gnome_packages=(
    gnome-shell mutter xwayland xdg-desktop-portal xdg-desktop-portal-gnome gnome-control-center
    gnome-settings-daemon dbus dbus-x11 dconf-cli at-spi2-core zenity pipewire wireplumber
    adwaita-icon-theme fonts-cantarell x11-utils libglib2.0-bin
    python3-dbus python3-gi gir1.2-glib-2.0 python3-pyatspi gir1.2-atspi-2.0 python3-pil
)

if [ ! -e "$root/etc/debian_version" ]; then
    step "debootstrap --variant=minbase trixie from $MIRROR into $root"
    debootstrap --variant=minbase trixie "$root" "$MIRROR" >"$out/debootstrap.log" 2>&1 || {
        tail -n 30 "$out/debootstrap.log" >&2
        exit 1
    }
    took debootstrap
fi

for dir in proc sys dev; do
    if ! mountpoint -q "$root/$dir"; then
        mount --rbind "/$dir" "$root/$dir"
        mount --make-rslave "$root/$dir"
    fi
done
cp /etc/resolv.conf "$root/etc/resolv.conf"

if [ ! -e "$root/var/lib/brimlark-gnome.packages" ]; then
    step "apt-get install make and GNOME (${#gnome_packages[@]} packages with their dependencies)"
    quietly in_root apt-get update
    quietly in_root apt-get install -y --no-install-recommends make git ca-certificates "${gnome_packages[@]}"
    touch "$root/var/lib/brimlark-gnome.packages"
    took "installing GNOME"
fi

# A clean clone of the commit, with its history (the about page counts the commits). A kept root
# keeps its build folder, so that a later commit builds incrementally.
step "clone ${commit:0:12} ($ref)"
if [ -d "$root$src/.git" ]; then
    git -C "$root$src" fetch -q "$repo" "$commit"
    git -C "$root$src" checkout -q -f --detach "$commit"
    git -C "$root$src" clean -q -fdx -e /build/
else
    rm -rf "$root$src"
    git clone -q --no-hardlinks "$repo" "$root$src"
    git -C "$root$src" checkout -q --detach "$commit"
fi
chmod -R a+rX "$root$src"

step "make deps"
quietly in_root make -C "$src" deps
took "make deps"

step "build brimlark and the fake music player (Debug, shared libraries, JOBS=$jobs)"
quietly in_root cmake -S "$src" -B "$src/build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBRIMLARK_SHARED_LIBS=ON \
    -DBRIMLARK_DEPRECATIONS_FATAL=OFF -DBRIMLARK_CCACHE=OFF
quietly in_root nice -n 10 cmake --build "$src/build" -j "$jobs" --target brimlark fake_mpris_player
chmod -R a+rX "$root$src/build"
took "the build"

# The user and their session's folders, new every run: nothing of an earlier run's choices
# (GNOME's stored shortcuts, Brimlark's settings) carries over.
step "a new user $user"
if in_root id "$user" >/dev/null 2>&1; then
    in_root userdel -r "$user" >/dev/null 2>&1 || true
fi
rm -rf "$root$home"
in_root useradd -m -u "$uid" -s /bin/bash "$user"
in_root dbus-uuidgen --ensure
mkdir -p "$root/run/user/$uid" "$root/run/dbus"
# Xwayland's sockets: a folder the user's shell cannot make itself as it needs it, without what
# an earlier run in a kept root left there.
rm -f "$root"/tmp/.X*-lock "$root"/tmp/.X11-unix/X*
mkdir -p "$root/tmp/.X11-unix"
chown root:root "$root/tmp/.X11-unix"
chmod 1777 "$root/tmp/.X11-unix"
mount -t tmpfs -o mode=700,uid=$uid,gid=$uid tmpfs "$root/run/user/$uid"
# With these present and no logind, gnome-shell asks logind for its session and stops.
rmdir "$root/run/systemd/seats" "$root/run/systemd/sessions" "$root/run/systemd/users" 2>/dev/null || true

if [ "$install_mode" = make ]; then
    step "make install PREFIX=$home/.local as $user"
    rm -rf "$root$home/brimlark"
    git -c advice.detachedHead=false clone -q "$root$src" "$root$home/brimlark"
    in_root chown -R "$user:" "$home/brimlark"
    quietly in_root runuser -u "$user" -- env HOME="$home" make -C "$home/brimlark" install \
        PREFIX="$home/.local" JOBS="$jobs"
    program=$home/.local/bin/brimlark
    took "make install"
else
    # What `make install` writes, with Exec at the program in the build folder: GNOME's portal
    # gives an application ID only to a program whose desktop entry it finds and whose Exec exists.
    program=$src/build/brimlark
    mkdir -p "$root$home/.local/share/applications"
    sed -e "s|@BRIMLARK_DESKTOP_EXEC@|$program|" -e "s|@BRIMLARK_DESKTOP_TRYEXEC@|$program|" \
        "$root$src/packaging/com.brimlark.app.desktop.in" \
        >"$root$home/.local/share/applications/com.brimlark.app.desktop"
    in_root chown -R "$user:" "$home/.local"
fi
echo "check-gnome: Brimlark is $program (INSTALL=$install_mode)"

cp "$source_dir/scripts/check-gnome-session.py" "$root/usr/local/bin/check-gnome-session"
chmod 755 "$root/usr/local/bin/check-gnome-session"
mkdir -p "$out/session"
rm -rf "${root:?}/var/tmp/check-gnome"
mkdir -p "$root/var/tmp/check-gnome"
in_root chown "$user:" /var/tmp/check-gnome

# A network namespace of its own with only the loopback up: the endpoint's port and anything the
# desktop tries to reach stay inside. A holder keeps it while the session's processes come and go.
unshare -n -- sh -c 'ip link set lo up && exec sleep infinity' &
ns_pid=$!
sleep 0.5

in_ns() {
    nsenter -t "$ns_pid" -n -- chroot "$root" "$@"
}

step "the system bus and the session of $user"
rm -f "$root/run/dbus/pid" "$root/run/dbus/system_bus_socket"
in_ns dbus-daemon --system --fork
in_ns runuser -u "$user" -- /usr/bin/env -i HOME="$home" USER="$user" LOGNAME="$user" SHELL=/bin/bash \
    LANG=C.UTF-8 PATH="$home/bin:/usr/local/bin:/usr/bin:/bin" XDG_RUNTIME_DIR="/run/user/$uid" \
    DBUS_SESSION_BUS_ADDRESS="unix:path=/run/user/$uid/bus" XDG_SESSION_TYPE=wayland \
    XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_DESKTOP=gnome DESKTOP_SESSION=gnome \
    BRIMLARK_PROGRAM="$program" BRIMLARK_SOURCE="$src" CHECK_OUT=/var/tmp/check-gnome \
    SHORTCUTS_CHOICE="${SHORTCUTS_CHOICE:-dialog}" KEYBOARD_HOLDER="${KEYBOARD_HOLDER:-wayland}" \
    CHECK_VERBOSE="${CHECK_VERBOSE:-0}" \
    check-gnome-session && status=0 || status=$?

cp -a "$root/var/tmp/check-gnome/." "$out/session/"
chmod -R a+rX "$out"
exit "$status"
