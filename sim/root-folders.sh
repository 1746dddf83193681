# Sourced by vq and sim/make-board-root.sh: what they write under a board root stays inside it.
# Needs refuse (scripts/messages.sh) and board_write (_boardfile.sh); the caller sets says to the
# name its messages begin with and, when it is no run, root_command to the command that writes
# (./vq set).

# in_the_way <path> <what is there> <what the command puts there>: refuses the command, with
# status 1, naming what stands where it puts its own (a folder where it makes a file, a link or
# a file where it needs a folder of the root).
in_the_way() {
  if [ -n "${root_command:-}" ]; then
    refuse 1 "$1 is $2 where $root_command puts its $3; move it away, or use another board root (VNQ_ROOT=<dir> $root_command)"
  fi
  refuse 1 "$1 is $2 where the run puts its $3; move it away, or run on another root (VNQ_ROOT=<dir> ./vq run)"
}

# root_folders <root> <folder>...: makes each folder (a path under the root) and the folders on
# its way, every one a real folder of the root's own. A link on the way, which would take what
# is written there out of the root, or a file in the place of a folder, is refused (in_the_way).
# Every path is looked at before any is made, and those missing are made by one mkdir, parents
# first: a fresh board root has seventy.
root_folders() {
  local root=$1 folder missing=()
  shift
  for folder; do folders_on_the_way "$root" "$folder" missing; done
  [ ${#missing[@]} -eq 0 ] || mkdir -- "${missing[@]}"
}

# folders_on_the_way <root> <folder> [list]: refuses, as root_folders does, a link or a file on
# the way to the folder (a path under the root), the folder itself included; with the name of an
# array, each folder on the way that is not there yet and not in the array is added to it,
# parents first.
folders_on_the_way() {
  local root=$1 path=$1 part parts listed
  IFS=/ read -r -a parts <<<"$2"
  for part in "${parts[@]}"; do
    [ -n "$part" ] || continue
    path=$path/$part
    if [ -L "$path" ]; then in_the_way "$path" "a link" "own ${path#"$root"/} folder"; fi
    if [ -e "$path" ] && [ ! -d "$path" ]; then in_the_way "$path" "no folder" "${path#"$root"/} folder"; fi
    if [ ! -d "$path" ] && [ -n "${3:-}" ]; then
      local -n missing_folders=$3
      for listed in "${missing_folders[@]}"; do [ "$listed" != "$path" ] || continue 2; done
      missing_folders+=("$path")
    fi
  done
}

# unlink_links <file>...: a link in the place of a file about to be written is removed, so the
# write makes a file of the root's own instead of writing through the link.
unlink_links() {
  local file
  for file; do
    if [ -L "$file" ]; then rm -f -- "$file"; fi
  done
}

# refuse_links_at_rest: what a run finds at rest on the root and its programs open by their path,
# through a link too: the databases (SQLite has no open that refuses a link; the terminal looks
# before it opens), the folders on their way, and the USB stick's files (the stand-in mount links
# the mount point to them). A link at one of them, which would take what the programs write there
# out of the root, stops the run before anything is written (in_the_way). So does anything but a
# regular file at a file SQLite opens beside a database by its name: a rollback journal it finds
# is opened to see whether it is hot, which waits for good on a FIFO nobody writes.
refuse_links_at_rest() {
  local db file
  folders_on_the_way "$VNQ_ROOT" VnQo/app/DB/def
  for db in dakoku.db master.db setting.db def/master.db; do
    if [ -L "$VNQ_ROOT/VnQo/app/DB/$db" ]; then in_the_way "$VNQ_ROOT/VnQo/app/DB/$db" "a link" "$db"; fi
  done
  for db in dakoku.db master.db setting.db; do
    for file in "$db-journal" "$db-wal" "$db-shm"; do
      refuse_at_rest_but_a_file "$VNQ_ROOT/VnQo/app/DB/$file" "$file"
    done
  done
  if [ -L "$VNQ_ROOT/sim/usb-stick" ]; then in_the_way "$VNQ_ROOT/sim/usb-stick" "a link" "own sim/usb-stick folder"; fi
}

# refuse_at_rest_but_a_file <path> <what the run puts there>: refuses (in_the_way) a link, a FIFO,
# a folder or anything else but a regular file at the path; nothing there is no refusal.
refuse_at_rest_but_a_file() {
  if [ -L "$1" ]; then
    in_the_way "$1" "a link" "$2"
  elif [ -p "$1" ]; then
    in_the_way "$1" "a FIFO" "$2"
  elif [ -d "$1" ]; then
    in_the_way "$1" "a folder" "$2"
  elif [ -e "$1" ] && [ ! -f "$1" ]; then
    in_the_way "$1" "no regular file" "$2"
  fi
}

# The mark of a board root: a file at its top, which ./vq run and the layout write into the folder
# they lay a board out in. Nothing of vq writes in a folder that is no board root (board_root_refusal).
board_mark=.vnq-board-root

# board_root_refusal <folder> [fresh]: sets root_refusal to why a board may not be laid out or
# written in the folder, or to nothing when it may: it is a board root, one that holds the mark,
# or what every layout made (the folders VnQo/app/App and VnQo/app/DB: a root laid out before
# the mark was written). With "fresh" (./vq run and the layout, which lay a board out) a folder
# that is not there or is empty is taken too; the others say that no board root is there yet. A
# folder that holds anything else is refused, named, and / whatever it holds.
board_root_refusal() {
  local root entries
  root=$(realpath -m -- "$1")
  root_refusal=""
  if [ "$root" = / ]; then
    root_refusal="board root $1 is the machine's own root folder; a board root is a folder of its own (VNQ_ROOT=<dir>)"
    return 0
  fi
  if { [ -f "$root/$board_mark" ] && [ ! -L "$root/$board_mark" ]; } ||
     { [ -d "$root/VnQo/app/App" ] && [ -d "$root/VnQo/app/DB" ]; }; then
    return 0
  fi
  entries=$(ls -A -- "$root" 2>/dev/null) || entries="?"
  if [ -z "$entries" ] || [ ! -e "$root" ]; then
    [ "${2:-}" = fresh ] || root_refusal="no board root at $1; ./vq run lays one out there"
    return 0
  fi
  root_refusal="$1 holds other files and no board root (no $board_mark in it); a board is laid out, and written in, only in a folder that is not there or empty or in a board root (VNQ_ROOT=<dir>)"
}

# mark_board_root <root>: writes the mark of a board root at its top (board_root_refusal).
mark_board_root() {
  [ -f "$1/$board_mark" ] && [ ! -L "$1/$board_mark" ] && return 0
  board_write "$1/$board_mark" "A simulated board root that ./vq run laid out: ./vq takes this folder for a board root.
"
}

# clear_sockets <path>...: removes each of those socket files that no socket holds any more (one
# that a program which ended left); a socket file that a socket holds stays, and so does anything
# else (sim/sockets/vnq_clear_sockets, the system's rule for a socket file, which the shell cannot
# follow by itself). Needs build; nothing is removed while the build has not made that program.
clear_sockets() {
  local tool="$build/sim/sockets/vnq_clear_sockets"
  if [ $# -gt 0 ] && [ -x "$tool" ]; then "$tool" "$@"; fi
}
