#!/bin/sh
# Stand-in for a script of the board's /VnQo tree: logs the call under the board root.
name=$(basename "$0")
root=${VNQ_ROOT:-}
. "${0%/*}/../../bin/_boardfile.sh"
case "$0" in
  "$root"/*) path=${0#"$root"} ;;
  *) path=/VnQo/bin/$name ;;
esac
printf '%s %s\n' "$path" "$*" | board_log
exit 0
