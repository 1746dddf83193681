#!/usr/bin/env bash
# make-board-root.sh <root> <build-dir>
# Lays out a simulated board under <root>: the /VnQo tree with stub scripts, the volatile
# directories, fake sysfs and user flash, and the programs and data of <build-dir>.
set -euo pipefail
given_root=${1:?board root}
build=$(realpath -m -- "${2:?build directory}")
here=${0%/*}
[[ $0 == */* ]] || here=.
here=$(cd "$here" && pwd)
# say and refuse, the messages' one way (scripts/messages.sh); the board root rule
# (board_root_rule), root_folders, unlink_links and in_the_way, shared with vq: nothing is written
# outside the root.
says=make-board-root
. "$here/../scripts/messages.sh"
. "$here/root-folders.sh"
# own_output, through which the board root rule reads the rule's tool.
. "$here/own-processes.sh"
# board_replace, board_install and board_append, the stand-ins' way to write a file of the root,
# and board_read, the way to read one, here through the build's read tool.
. "$here/board/VnQo/bin/_boardfile.sh"
board_reader=$build/sim/boardread/vnq_board_read
screen_check=$build/sim/fb/vnq_fb_check
# VNQ_REBOOT_MINUTE, a minute of the day (0 to 1439): a setting.db the layout puts in place takes
# it as the terminal's daily reboot time (リブート時刻), which ends the terminal on the simulated
# board, in place of the shipped 03:00. The tests set it 12 hours from their start.
reboot_minute=${VNQ_REBOOT_MINUTE:-}
if [ -n "$reboot_minute" ]; then
  [[ $reboot_minute =~ ^[0-9]{1,4}$ ]] && [ $((10#$reboot_minute)) -lt 1440 ] ||
    refuse 2 "VNQ_REBOOT_MINUTE takes a minute of the day, 0 to 1439; $(quoted "$reboot_minute") is none"
  reboot_minute=$((10#$reboot_minute))
fi

# refuse_unusable_screen: a pair of screen files the layout keeps that the display server could
# not use refuses the layout, naming it: a memory, dev/fb0, shorter than the smem_len of its
# description, dev/fb0.info (a copy cut short), for the display server maps as much as the
# description gives, and a page past the file's end is no memory; or a description that describes
# no screen (a field missing, a number the display server does not take). The display server's
# own reader of the pair judges it (vnq_fb_check): the description's numbers are taken by its
# rule alone.
refuse_unusable_screen() {
  local memory="$root/dev/fb0" description="$root/dev/fb0.info" answer status=0 size smem
  [ -f "$memory" ] && [ ! -L "$memory" ] && [ -f "$description" ] && [ ! -L "$description" ] || return 0
  answer=$({ "$screen_check" "$memory" 2>&1 >&3 3>&- | relabel vnq_fb_check; } 3>&1) || status=$?
  case $status in
    0) ;;
    1)
      read -r size smem <<<"$answer"
      refuse 1 "framebuffer file shorter than its description: $memory ($size of its $smem bytes); remove it to have a new one laid out" ;;
    5) refuse 1 "framebuffer description describes no screen: $description (a field missing, or a number the display server does not take); remove it to have a new one laid out" ;;
    *) exit 1 ;;
  esac
}

# folders_of <tree>: the folders under that tree, as paths relative to it.
folders_of() {
  [ -d "$1" ] || return 0
  (cd "$1" && find . -mindepth 1 -type d -printf '%P\0')
}

# The layout goes only into a folder that is not there or empty, or a board root (./vq run's or
# its own, which it marks as one), never into / or a folder of other files: the folder every link
# on the given root's way leads to, as the board root rule takes it for laying a board out
# (board_root_rule), with the checkout's own root, build/board-root, as vq has it. Every folder
# the layout writes in is looked at first as a real folder of the root's own: a link at any of
# them (tmp, dev, var/log, ...) is refused, named, before anything is written. The folders of the
# stubs and of the build's board files come with them. Once all is looked at, the root is marked
# and the folders are made.
if [ ! -x "$build/sim/sockets/vnq_clear_sockets" ]; then
  refuse 1 "vnq_clear_sockets is not built in $build, which tells the socket files the layout clears; build vnq_board there first"
fi
if [ ! -x "$screen_check" ]; then
  refuse 1 "vnq_fb_check is not built in $build, which tells whether the screen's memory holds what its description gives; build vnq_board there first"
fi
if [ ! -x "$board_reader" ]; then
  refuse 1 "vnq_board_read is not built in $build, through which the layout and the stand-ins read the board's files; build vnq_board there first"
fi
checkout=$(cd "$here/.." && pwd -P)
board_root_rule lay "$given_root" "$checkout/build/board-root"
[ -z "$root_refusal" ] || refuse 1 "$root_refusal"
root=$root_path
mkdir -p "$root"
folders=(VnQo/app/App VnQo/app/App/Font VnQo/app/DB/def VnQo/app/Parts VnQo/app/Sound VnQo/app/Service
  VnQo/bin VnQo/var/fwup VnQo/var/opt VnQo/etc/ssl VnQo/etc/network/config/eth0 VnQo/etc/network/config/wlan0
  VNQ/bin tmp var/tmp var/log mnt/spi_user/DB mnt/spi_user/Log etc etc/init.d proc/sys/vm dev dev/input
  sys/class/gpio sys/class/net/eth0 sys/class/net/wlan0/wireless sim sim/tools sim/factory)
for line in 0 33 136 137 138 139; do folders+=("sys/class/gpio/gpio$line"); done
mapfile -d '' -O "${#folders[@]}" folders < <(folders_of "$here/board")
mapfile -d '' -O "${#folders[@]}" folders < <(folders_of "$build/board")
look_at_folders "$root" "${folders[@]}"
# What the terminal's store rule refuses at a database stops the layout before anything is written
# (./vq run looks before its build too, where the tool is built already).
VNQ_ROOT=$root look_at_stores "$root"
# So does anything but a file, or a link, which goes, in the place of the simulated screen's files
# (a FIFO, a folder): the screen is read through them.
for file in "$root/dev/fb0" "$root/dev/fb0.info"; do
  board_refusal "$file" replace
  [ -z "$board_reason" ] || in_the_way "$file" "${board_reason% stands there}" "${file##*/}"
done
refuse_unusable_screen
board_root_rule mark "$root" "$checkout/build/board-root"
[ -z "$root_refusal" ] || refuse 1 "$root_refusal"
root_folders "$root" "${folders[@]}"
# The new files of replacements an earlier run left behind, ended before their rename.
board_remove_leftovers "$root"

# Stub scripts of /VnQo/bin (links are copied as links, so they keep pointing at the stub). A
# link in the place of a file copied here is replaced, never written through.
copy=(cp -a --remove-destination)
"${copy[@]}" "$here"/board/VnQo/bin/. "$root/VnQo/bin/"
"${copy[@]}" "$here"/board/VnQo/etc/. "$root/VnQo/etc/"
# The kernel-image download of the cloud editions' start-up (no kernel image in a fresh root).
"${copy[@]}" "$here"/board/VnQo/var/opt/. "$root/VnQo/var/opt/"
# The firmware installer, the web server's init script and the page cache switch the firmware
# update page uses.
"${copy[@]}" "$here"/board/VnQo/var/fwup/. "$root/VnQo/var/fwup/"
"${copy[@]}" "$here"/board/etc/init.d/. "$root/etc/init.d/"
# The card service's socket-count and forced power-off scripts.
"${copy[@]}" "$here"/board/VnQo/app/Service/. "$root/VnQo/app/Service/"
"${copy[@]}" "$here"/board/VNQ/bin/. "$root/VNQ/bin/"
# A file kept once made; one missing is written, and so is one in the place of a link, never
# through it.
keep_or_write() {  # keep_or_write <file> <printf format> [arguments...]
  local file=$1
  shift
  [ -f "$file" ] && [ ! -L "$file" ] && return 0
  local text
  # shellcheck disable=SC2059
  printf -v text "$@"
  board_write "$file" "$text"
}
keep_or_write "$root/mnt/spi_user/termid" 'SIM0000001\n'

# A wired interface on loopback addresses and a USB Wi-Fi adapter, whose power line (GPIO 33)
# reads 1 while it is plugged in (write 0 to unplug it). The adapter finds the access points of
# sim/access-points.txt, which the user may edit; the (stub) network watch joins one of them
# when the terminal's Wi-Fi settings match it.
keep_or_write "$root/sys/class/net/eth0/address" '02:00:00:00:00:01\n'
keep_or_write "$root/sys/class/net/wlan0/address" '02:00:00:00:00:02\n'
if [ ! -f "$root/sim/access-points.txt" ]; then
  board_replace "$root/sim/access-points.txt" <<'POINTS'
# The access points the simulated Wi-Fi adapter finds, one a line: the signal level in dBm,
# the security (OPEN, WPA or WPA2), the key ("-" when OPEN) and the SSID (the rest of the line).
# The connection check succeeds when the terminal's SSID, security and key match a line.
-35 WPA2 office-key-2024 Office-AP
-58 WPA2 warehouse-key   Warehouse 2F
-70 WPA  guest1234       Guest
-82 OPEN -               Canteen
POINTS
fi

# The build's pictures: a picture newer than the board's copy replaces it, and the display
# server's cache of the old one (the picture's path with ".4444" appended) goes with it.
# Those pictures are copied by one cp and their caches removed by one rm: a fresh root takes
# all hundred of them, and the tests lay out many fresh roots.
parts="$build/board/VnQo/app/Parts"
if [ -d "$parts" ]; then
  newer=()
  while IFS= read -r -d '' picture; do
    picture=${picture#./}
    if [ "$parts/$picture" -nt "$root/VnQo/app/Parts/$picture" ]; then newer+=("$picture"); fi
  done < <(cd "$parts" && find . -type f -name '*.png' -print0)
  if [ ${#newer[@]} -gt 0 ]; then
    (cd "$parts" && "${copy[@]}" --parents -- "${newer[@]}" "$root/VnQo/app/Parts/")
    caches=("${newer[@]/#/$root/VnQo/app/Parts/}")
    rm -f -- "${caches[@]/%/.4444}"
  fi
fi
# The sounds are no terminal data: the build's always replace the board's.
if [ -d "$build/board/VnQo/app/Sound" ]; then
  "${copy[@]}" "$build/board/VnQo/app/Sound/." "$root/VnQo/app/Sound/"
fi
# Every other file the build prepared for the board (the databases): data, so keep what the
# terminal already changed (cp -n writes no file that is there, nor through a dangling link).
setting="$root/VnQo/app/DB/setting.db"
setting_was_there=false
if [ -e "$setting" ] || [ -L "$setting" ]; then setting_was_there=true; fi
if [ -d "$build/board" ]; then
  cp -an "$build"/board/. "$root/"
fi
if [ -n "$reboot_minute" ] && ! $setting_was_there && [ -f "$setting" ]; then
  VNQ_ROOT=$root use_store set "$setting" リブート時刻 "$reboot_minute" || exit 1
fi
board_install "$build/app/VantroQo" "$root/VnQo/app/App/VantroQo"
# The display server, its first screen and its font (the IPA Gothic of fonts-ipafont-gothic).
if [ -x "$build/Vistrel/Vistrel" ]; then
  board_install "$build/Vistrel/Vistrel" "$root/VnQo/app/App/Vistrel"
fi
board_install "$here/../assets/start.xml" "$root/VnQo/app/App/start.xml"
if [ ! -e "$root/VnQo/app/App/Font/ipag.ttf" ]; then
  font=$(dpkg -L fonts-ipafont-gothic 2>/dev/null | grep '/ipag\.ttf$' | head -n 1 || true)
  if [ -z "$font" ]; then
    refuse 1 "ipag.ttf not found; install the Debian package fonts-ipafont-gothic"
  fi
  cp --remove-destination "$font" "$root/VnQo/app/App/Font/ipag.ttf"
fi

# The demo users go into a master.db that holds none (the shipped one is empty), in one
# transaction.
master="$root/VnQo/app/DB/master.db"
if [ -e "$master" ] || [ -L "$master" ]; then
  VNQ_ROOT=$root use_store fill "$master" master "$here/demo/master-demo.sql" || exit 1
fi

# The screen-shot tool, which the stub /VnQo/bin/vnq_screenshot runs when the terminal's
# top-left corner is touched.
if [ -x "$build/tools/fbshot/vnq_fbshot" ]; then
  board_install "$build/tools/fbshot/vnq_fbshot" "$root/sim/tools/vnq_fbshot"
fi
# The store tool, through which the stand-ins of the backup, the restore and the resets copy the
# databases (board_copy_databases).
board_install "$build/tools/vnq_store" "$root/sim/tools/vnq_store"
# The read tool, through which the stand-ins read the board's files (board_read).
board_install "$board_reader" "$root/sim/tools/vnq_board_read"
# The board root tool, through which the stand-ins make and look at the folders they write in
# (board_folders).
board_install "$build/tools/vnq_boardroot" "$root/sim/tools/vnq_boardroot"
# The RTC tools, which take the simulated clock under a board root, and that clock's RTC,
# The RTC tools, which the terminal runs from /VnQo/bin.
for tool in Tikwarden rtcsync rtcprobe; do
  if [ -x "$build/tools/rtc/$tool" ]; then
    board_install "$build/tools/rtc/$tool" "$root/VnQo/bin/$tool"
  fi
done
# The simulated RTC keeps the board's time (9 hours behind the local clock, as the RTC tools
# read it); its offset is taken against this host's own zone so the clocks agree anywhere.
if [ ! -e "$root/dev/rtc0" ]; then
  zone=$(date +%z)   # e.g. +0900
  zone_s=$(( 10#${zone:1:2} * 3600 + 10#${zone:3:2} * 60 ))
  [ "${zone:0:1}" = "-" ] && zone_s=$(( -zone_s ))
  printf -v offset 'offset %d\n' $((zone_s - 32400))
  board_write "$root/dev/rtc0" "$offset"
fi
# The shipped databases as the factory reset puts them back (a fresh copy on every layout),
# and a calibration of the touch panel.
if [ -d "$build/board/VnQo/app/DB" ]; then
  for db in dakoku.db master.db setting.db; do
    if [ -f "$build/board/VnQo/app/DB/$db" ]; then "${copy[@]}" "$build/board/VnQo/app/DB/$db" "$root/sim/factory/$db"; fi
  done
fi
keep_or_write "$root/etc/pointercal" '1 0 0 0 1 0 65536\n'
# The simulated USB stick: inserted while dev/sda exists (a new board starts with it), its
# files in sim/usb-stick (see ./vq usb).
[ -e "$root/sim/usb-stick" ] || board_write "$root/dev/sda" ""
if [ -e "$root/dev/sda" ]; then root_folders "$root" sim/usb-stick; fi
# The simulated screen: the framebuffer memory as a file and its sidecar (sim/fb/fb_info.h).
# 480 x 272 at 16 bits (RGB565), or ARGB8888 with VNQ_FB_BPP=32; an OSD plane follows the main
# plane. An existing pair of files is kept; a link in the place of either is no pair of the
# board's own, and goes (what else stands there stopped the layout before it wrote anything).
unlink_links "$root/dev/fb0" "$root/dev/fb0.info"
if [ ! -e "$root/dev/fb0" ] || [ ! -e "$root/dev/fb0.info" ]; then
  bpp=${VNQ_FB_BPP:-16}
  if [ "$bpp" = 32 ]; then fields='16 8 8 8 0 8 24 8'; else bpp=16; fields='11 5 5 6 0 5 0 0'; fi
  line=$((480 * bpp / 8))
  plane=$((line * 272))
  set -- $fields
  printf -v sidecar 'xres 480\nyres 272\nbits_per_pixel %d\nline_length %d\nsmem_start 0xa0000000\nsmem_len %d\nosd_offset %d\n' \
    "$bpp" "$line" $((2 * plane)) "$plane"
  printf -v fields 'red_offset %d\nred_length %d\ngreen_offset %d\ngreen_length %d\nblue_offset %d\nblue_length %d\ntransp_offset %d\ntransp_length %d\n' \
    "$@"
  board_write "$root/dev/fb0.info" "$sidecar$fields"
  head -c $((2 * plane)) /dev/zero | board_replace "$root/dev/fb0"
fi
# The touch feed of the display server on the simulated board: a FIFO of "x y pressure" lines.
if [ ! -p "$root/dev/input/event0" ] || [ -L "$root/dev/input/event0" ]; then
  rm -f "$root/dev/input/event0"
  mkfifo "$root/dev/input/event0"
fi
# The vertical-sync wait keeps the panel's 60 Hz (a sidecar without the line: no wait).
sidecar=$(board_read "$root/dev/fb0.info") || [ $? -eq 4 ] || exit 1
if [[ $'\n'$sidecar != *$'\n'"vsync_hz "* ]]; then printf 'vsync_hz 60\n' | board_append "$root/dev/fb0.info"; fi
# The GPIO lines the terminal reads: the backlight (0, lit when the board starts), the Wi-Fi
# adapter's power (33, see above), the two inputs (136, 137) and the two outputs (138, 139).
# A line keeps the level it has.
for line in 0:1 33:1 136:0 137:0 138:0 139:0; do
  value="$root/sys/class/gpio/gpio${line%%:*}/value"
  keep_or_write "$value" '%s\n' "${line#*:}"
done
# The network watch starts with the board: the status file, /etc/resolv.conf and the wireless
# level file.
VNQ_ROOT=$root "$root/VnQo/bin/_netif_watch"
# /tmp is empty after a boot: no socket file of an earlier run is left for ./vq card or ./vq
# press to take for a running terminal's, nor for the run to take for its display server's (the
# programs replace a stale one as they listen). A socket file that a socket holds is no earlier
# run's, and stays.
mapfile -d '' sockets < <(find "$root/tmp" -maxdepth 1 -type s -print0)
clear_sockets "${sockets[@]}"
