# Sourced after _boardfile.sh by the stand-ins of mount and umount (sim/bin) and by vq: the link by
# which the stand-in mount puts the simulated USB memory's files, <board root>/sim/usb-stick, at
# its mount point. POSIX sh.

# usb_stick_of <root>: sets usb_stick to the stick's files under the board root as the board root
# rule resolves it (board_resolved_root): what the mount's link names, absolute, so that it leads
# there from the mount point's folder however the root was given (relative, with . or .. parts,
# through a link). Status 1, with board_reason set, where the rule refuses the root.
usb_stick_of() {
  board_resolved_root "$1" || return 1
  usb_stick=$board_root/sim/usb-stick
}

# usb_dead_link <path>: whether a link of the mount's own stands at <path> and leads nowhere: its
# text names the stick's files (it ends in sim/usb-stick), but nothing is where it leads, as with a
# link made from a root given relative, which the mount point's folder reads from itself. Such a
# link mounts nothing, and removing it removes nothing else.
usb_dead_link() {
  [ -L "$1" ] && [ ! -e "$1" ] || return 1
  usb_text=$(readlink -- "$1") || return 1
  while [ "${usb_text%/}" != "$usb_text" ]; do usb_text=${usb_text%/}; done
  case /$usb_text in
    */sim/usb-stick) return 0 ;;
  esac
  return 1
}
