#!/bin/sh
# Stand-in for the board's script that takes the network interfaces down: logs the call under
# the board root, and the wireless interface going down takes its level file with it.
root=${VNQ_ROOT:-}
[ -n "$root" ] || exit 0
. "${0%/*}/../../bin/_boardfile.sh"
printf '%s\n' /VnQo/etc/network/net_down.sh | board_log
rm -f "$root/sys/class/net/wlan0/wireless/level"
