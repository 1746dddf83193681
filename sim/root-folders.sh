# Sourced by vq and sim/make-board-root.sh: what they write under a board root stays inside it.
# Needs refuse (scripts/messages.sh); the caller sets says to the name its messages begin with
# and, when it is no run, root_command to the command that writes (./vq set).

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
  local root=$1 folder path part parts missing=()
  local -A listed=()
  shift
  for folder; do
    path=$root
    IFS=/ read -r -a parts <<<"$folder"
    for part in "${parts[@]}"; do
      [ -n "$part" ] || continue
      path=$path/$part
      if [ -L "$path" ]; then in_the_way "$path" "a link" "own ${path#"$root"/} folder"; fi
      if [ -e "$path" ] && [ ! -d "$path" ]; then in_the_way "$path" "no folder" "${path#"$root"/} folder"; fi
      if [ ! -d "$path" ] && [ -z "${listed[$path]:-}" ]; then
        listed[$path]=1
        missing+=("$path")
      fi
    done
  done
  [ ${#missing[@]} -eq 0 ] || mkdir -- "${missing[@]}"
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
# before it opens) and the USB stick's files (the stand-in mount links the mount point to them).
# A link at one of them, which would take what the programs write there out of the root, stops
# the run before anything is written (in_the_way).
refuse_links_at_rest() {
  local db
  for db in dakoku.db master.db setting.db; do
    if [ -L "$VNQ_ROOT/VnQo/app/DB/$db" ]; then in_the_way "$VNQ_ROOT/VnQo/app/DB/$db" "a link" "$db"; fi
  done
  if [ -L "$VNQ_ROOT/sim/usb-stick" ]; then in_the_way "$VNQ_ROOT/sim/usb-stick" "a link" "own sim/usb-stick folder"; fi
}
