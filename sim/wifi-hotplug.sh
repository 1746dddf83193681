#!/usr/bin/env bash
# wifi-hotplug.sh <board root> <own>: the simulated USB Wi-Fi adapter comes and goes with its
# power line, GPIO 33 (<board root>/sys/class/gpio/gpio33/value), for as long as process <own>
# (./vq run, "<pid>:<start>" as sim/own-processes.sh knows a process) lives. On the board the
# kernel drops wlan0 with the adapter and the network watch takes it up again when it comes back;
# here each change of the line's value is followed by one pass of the simulated network watch
# (VnQo/bin/_netif_watch), which takes the wireless link and its level away (0) or joins the
# access point again (1). The line is looked at twice a second, and the first look counts as a
# change: the adapter is as the line says from the start. The line is read as the programs read
# it, by the read tool the layout installed in the root (board_read): one tool for the whole run,
# which looks twice a second and says each new value on a line of its own. Anything but a file in
# the line's place (a FIFO, a link, a folder) is said once, in a line that names it, and the
# adapter stays as it was until the line can be read again.
root=${1:?usage: wifi-hotplug.sh <board root> <own>}
follow=${2:?usage: wifi-hotplug.sh <board root> <own>}
says=wifi-hotplug
. "${0%/*}/own-processes.sh"
. "${0%/*}/board/VnQo/bin/_boardfile.sh"
board_reader=$root/sim/tools/vnq_board_read
line=$root/sys/class/gpio/gpio33/value
watch="" watch_fd="" failing=""

# start_watch: the read tool, following the line, its values on watch_fd. Where it cannot be
# started (the root holds no read tool), board_read says so, once until it can be.
start_watch() {
  if [ ! -x "$board_reader" ]; then
    [ -n "$failing" ] || board_read --first-line "$line" >/dev/null || true
    failing=1
    return 1
  fi
  failing=""
  # A coprocess, not a process substitution: bash parses that as it runs it, where a signal's
  # trap that comes meanwhile fails to parse.
  # Its values come through a descriptor of the hot-plug's own; bash closes the coprocess's as it
  # collects it.
  local from to
  coproc watching { exec "$board_reader" --says "$says" --first-line --watch 500 "$line" {said_fd}>&-; }
  own_note watch "$watching_PID"
  from=${watching[0]} to=${watching[1]}
  exec {watch_fd}<&"$from" {from}<&- {to}>&-
}

# end_watch: the tool ends with the hot-plug, which waits for it to be gone.
end_watch() {
  [ -n "$watch" ] || return 0
  exec {watch_fd}<&-
  own_end "$watch"
  watch=""
}

# end_hotplug [<signal>]: the hot-plug ends, its tool with it: on a signal as the signal would end
# it, or with status 0 once the run it follows has gone. It ends once: further signals meanwhile
# are ignored.
end_hotplug() {
  own_ignore TERM INT HUP
  end_watch
  if [ -n "${1:-}" ]; then own_end_by "$1"; fi
  exit 0
}

# What the passes print is no one's; what the hot-plug says goes to standard error, and what a
# pass says too, through said_fd: bash's own line of a pass that a signal ended ("Terminated", as
# the run's end sweeps the pass and the hot-plug together) is said to no one.
exec >/dev/null
exec {said_fd}>&2
own_trap end_hotplug TERM INT HUP
while own_running "$follow"; do
  if [ -z "$watch" ] && ! start_watch; then
    own_nap 0.5
    continue
  fi
  if own_read_line now 0.5 "$watch_fd"; then
    # The pass acts on the value seen here; a change while it runs is said next.
    { VNQ_ROOT=$root "$root/VnQo/bin/_netif_watch" "$now" {watch_fd}<&- 2>&"$said_fd" {said_fd}>&-; } 2>/dev/null
  elif [ $? -le 128 ]; then
    # The tool has ended (taken out of the root): started again after a while.
    end_watch
    own_nap 0.5
  fi
done
end_hotplug
