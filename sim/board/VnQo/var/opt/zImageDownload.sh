#!/bin/sh
# Stand-in for the kernel-image download: logs the call under the board root, each argument
# on its own line, and downloads nothing.
. "${0%/*}/../../bin/_boardfile.sh"
{
  printf '/VnQo/var/opt/zImageDownload.sh (%d arguments)\n' "$#"
  for argument in "$@"; do printf '  [%s]\n' "$argument"; done
} | board_log
exit 0
