# Sourced by the USB stand-ins, vnqo_usb_backup and vnqo_usb_restore, after _boardfile.sh: the
# simulated USB memory, mounted on /mnt/usb for one of them at a time. POSIX sh, for /bin/sh.

# usb_mount: takes the board root as the board root rule resolves it (root, and VNQ_ROOT for the
# commands it runs: absolute, every link on its way followed, so that no path of the databases
# holds a link however the root was given), then the board's USB lock, then mounts the USB memory
# on /mnt/usb; the script ends where it cannot. The lock is a lock (flock) on the stand-ins' own
# folder, <board root>/VnQo/bin, a real folder of the root, held by descriptor 9 until the script
# and all it started have ended: no two of them mount, copy or unmount at once. One started while
# another holds the lock says so and ends with status 11, having changed nothing; without USB
# memory the mount fails, and the script ends with status 10 (the status the terminal's screen
# says "no USB memory" for).
usb_mount() {
  if ! board_resolved_root "$root"; then
    printf '%s: %s\n' "${0##*/}" "$board_reason" >&2
    exit 1
  fi
  root=$board_root
  VNQ_ROOT=$board_root
  export VNQ_ROOT
  if ! board_folders "$root" look VnQo/bin; then
    printf '%s: %s not locked: %s\n' "${0##*/}" "$board_at" "$board_reason" >&2
    exit 1
  fi
  if ! { command exec 9<"$root/VnQo/bin"; } 2>/dev/null; then
    printf '%s: %s not locked: it cannot be opened\n' "${0##*/}" "$root/VnQo/bin" >&2
    exit 1
  fi
  if ! flock -n 9; then
    printf '%s: another USB backup or restore runs on this board; nothing done, try again once it has ended\n' "${0##*/}" >&2
    exit 11
  fi
  mount /dev/sda1 /mnt/usb || exit 10
}
