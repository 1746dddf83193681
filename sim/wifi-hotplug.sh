#!/usr/bin/env bash
# wifi-hotplug.sh <board root> <own>: the simulated USB Wi-Fi adapter comes and goes with its
# power line, GPIO 33 (<board root>/sys/class/gpio/gpio33/value), for as long as process <own>
# (./vq run, "<pid>:<start>" as sim/own-processes.sh knows a process) lives. On the board the
# kernel drops wlan0 with the adapter and the network watch takes it up again when it comes back;
# here each change of the line's value is followed by one pass of the simulated network watch
# (VnQo/bin/_netif_watch), which takes the wireless link and its level away (0) or joins the
# access point again (1). The line is looked at twice a second, and the first look counts as a
# change: the adapter is as the line says from the start. The line is read as the programs read
# it (board_read, through the read tool the layout installed in the root): anything but a file
# in its place (a FIFO, a link, a folder) is said once, in a line that names it, and the adapter
# stays as it was until the line can be read again.
root=${1:?usage: wifi-hotplug.sh <board root> <own>}
follow=${2:?usage: wifi-hotplug.sh <board root> <own>}
says=wifi-hotplug
. "${0%/*}/own-processes.sh"
. "${0%/*}/board/VnQo/bin/_boardfile.sh"
board_reader=$root/sim/tools/vnq_board_read
line=$root/sys/class/gpio/gpio33/value
last=
failing=
while own_running "$follow"; do
  status=0
  if [ -z "$failing" ]; then
    now=$(board_read --first-line "$line") || status=$?
  else
    now=$(board_read --first-line "$line" 2>/dev/null) || status=$?
  fi
  failing=
  [ "$status" -ne 3 ] || failing=1
  # An empty read is a value being written.
  if [ "$status" -eq 0 ] && [ -n "$now" ] && [ "$now" != "$last" ]; then
    last=$now
    # The pass acts on the value seen here, so a change while it runs is seen as one next time.
    VNQ_ROOT=$root "$root/VnQo/bin/_netif_watch" "$now"
  fi
  own_nap 0.5
done
