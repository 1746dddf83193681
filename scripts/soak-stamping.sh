#!/usr/bin/env bash
# soak-stamping.sh [minutes [-Basic | -Cloud | -Merid]]
# A run of the terminal soaked as a terminal on a wall lives: ./vq run of the edition (-Basic by
# default) stamps for the minutes given (30 by default), one stamp every few seconds: a stamp kind
# of the clock screen selected (./vq press, until the terminal's log says it took it) and a demo
# user's card held (./vq card), 山田太郎's and 佐藤花子's in turn. A stamp cancels the stamps its
# holder made within the double-stamp window before it, so the soak sets that window to a few
# seconds for its run (./vq set), and holds each card only once that window has passed since the
# card was last held: every stamp stands. A cloud edition uploads through the 通信 screen's
# 未送信データ送信 every 5 minutes of stamping (halfway through a shorter soak) and once the
# stamping is done. Every program of the run is sampled every VNQ_SOAK_SAMPLE_S seconds (30 by
# default): its resident memory, its descriptors, its threads and its CPU time. The soak then sets
# the window back to the board's own, ends the run (kill -INT "$(./vq pid)") and reports each
# program's figures at its start, after its first minutes and at the end, the cards held against
# the cards stored and why any was not, and, in a cloud edition, the rows stored, sent and taken by
# the mock cloud.
# It runs on the board root ./vq run takes (VNQ_ROOT, or build/board-root), which must be free,
# and on the programs of VNQ_BUILD_DIR or build/. It keeps ./vq run's lines, the samples and the
# report in build/soak-stamping/, which each soak starts afresh. Its exit status is 1 when the run
# could not start or ended before its time, an upload did not go back to the clock, or the report
# has a line FAILED: a card not stored or not answered, a kind not selected, the board's window
# not set back, or a cloud soak whose rows were not sent, were sent as cancellations, or were
# stored, sent and taken in numbers that differ.
set -euo pipefail
shopt -s nullglob

here=${0%/*}
[[ $0 == */* ]] || here=.
here=$(cd "$here/.." && pwd -P)
says=soak-stamping
. "$here/scripts/messages.sh"
. "$here/sim/own-processes.sh"
# board_read: the soak reads the board's files as the programs read them.
. "$here/sim/board/VnQo/bin/_boardfile.sh"
. "$here/scripts/soak-stamping-rows.sh"
usage="scripts/soak-stamping.sh [minutes [-Basic | -Cloud | -Merid]]   (30 min and -Basic by default; VNQ_SOAK_SAMPLE_S=<seconds>, 30 by default)"

minutes=${1-30}
edition=${2--Basic}
every=${VNQ_SOAK_SAMPLE_S-30}
if [ $# -gt 2 ]; then refuse 2 "$(quoted "$3") is one word too many" "$usage"; fi
[[ $minutes =~ ^[0-9]{1,4}$ ]] && [ "$((10#$minutes))" -gt 0 ] ||
  refuse 2 "$(quoted "$minutes") is no number of minutes (1 to 9999)" "$usage"
[[ $edition =~ ^-(Basic|Cloud|Merid)$ ]] || refuse 2 "unknown edition $(quoted "$edition")" "$usage"
[[ $every =~ ^[0-9]{1,4}$ ]] && [ "$((10#$every))" -gt 0 ] ||
  refuse 2 "VNQ_SOAK_SAMPLE_S $(quoted "$every") is no number of seconds (1 to 9999)" "$usage"
minutes=$((10#$minutes)) every=$((10#$every))

root=${VNQ_ROOT:-$here/build/board-root}
# The read tool the layout installs in the root.
board_reader=$root/sim/tools/vnq_board_read
out=$here/build/soak-stamping
rm -rf "$out"
mkdir -p "$out"
: >"$out/samples.txt"
ticks=$(getconf CLK_TCK)
# The programs' figures count from the end of the first minutes, once each has settled.
settled=$((minutes >= 6 ? 180 : minutes * 30))

# The run, its lines in run.log; the soak ends it however the soak ends.
vq=$here/vq
run=""
"$vq" run "$edition" >"$out/run.log" 2>&1 </dev/null &
own_note run $!
# The double-stamp window the soak sets for its run, and the board's, which it sets back as it
# ends (window_set while it has not); window_fault says where the board's was not back then.
window=2
window_before=""
window_set=""
window_fault=""
# window_held: sets window_now to the double-stamp window setting.db holds, empty where it was not
# read.
window_now=""
window_held() {
  local line
  window_now=""
  own_output line env VNQ_ROOT="$root" "$root/sim/tools/vnq_store" setting "$root/VnQo/app/DB/setting.db" 二重打刻の有効秒数 \
    2>>"$out/commands.log" || return 0
  read -r _ _ _ window_now <<<"$line"
}

# end_soak: sets the double-stamp window back where the soak set it, and looks that setting.db
# holds it again, then ends the run.
end_soak() {
  if [ -n "$window_set" ]; then
    window_set=""
    "$vq" set 二重打刻の有効秒数 "$window_before" >/dev/null 2>>"$out/commands.log" || true
    window_held
    own_output window_fault window_agrees "$window_before" "$window_now" || true
  fi
  if [ -n "$run" ] && own_running "$run"; then
    own_signal INT "$run"
    if ! own_await 60 "$run"; then own_end "$run"; fi
  fi
}
# on_exit: as the soak exits, sets the window back where it has not yet, and says where that failed.
on_exit() {
  end_soak
  if [ -n "$window_fault" ]; then say "$window_fault"; fi
}
own_at_exit on_exit
# stop_on <signal>: the stamping stops; the soak ends the run and reports what it sampled.
stopped=""
stop_on() {
  stopped=1
  say "stopping on SIG$1: the run ends, and the report covers the samples taken"
}
own_trap stop_on INT TERM HUP

# The run's lines until the clock screen is up, 10 min at most (a first run builds).
say "starting ./vq run $edition on $root; its lines in $out/run.log"
until grep -q "the clock screen is up" "$out/run.log"; do
  own_running "$run" || refuse 1 "./vq run ended before the clock screen was up; see $out/run.log"
  [ -z "$stopped" ] && [ "$SECONDS" -lt 600 ] || refuse 1 "the clock screen was not up in 10 min; see $out/run.log"
  own_nap 1
done
own_output vq_pid "$vq" pid || refuse 1 "./vq pid names no run; see $out/run.log"

# descendants <pid>: the processes under that one, one pid a line.
descendants() {
  ps -e -o pid=,ppid= | awk -v top="$1" '
    { parent[$1] = $2 }
    END {
      for (pid in parent) {
        for (p = parent[pid]; p != "" && p != 0 && p != top; p = parent[p]) {}
        if (p == top) print pid
      }
    }'
}

# sample <seconds since the start>: a line for each process of the run: the seconds, the process
# as "<pid>:<start>", its name (a script's own for a shell), its resident memory in KiB, its
# descriptors, its threads and its CPU time in clock ticks. Read by the shell itself, but for the
# one list of the processes: a busy machine takes tens of milliseconds for each process started.
sample() {
  local pid pids stat fields name key value unit rss fds args arg
  own_output pids descendants "$vq_pid"
  for pid in $pids; do
    { IFS= read -r stat <"/proc/$pid/stat"; } 2>/dev/null || continue
    read -r -a fields <<<"${stat##*) }"
    name=${stat#*(}
    name=${name%%)*}
    if [ "$name" = bash ] || [ "$name" = sh ]; then
      { mapfile -d '' args <"/proc/$pid/cmdline"; } 2>/dev/null || args=()
      for arg in "${args[@]}"; do
        if [[ $arg == *.sh ]]; then name=${arg##*/}; break; fi
      done
    fi
    rss=0
    while read -r key value unit; do
      if [ "$key" = VmRSS: ]; then rss=$value; break; fi
    done 2>/dev/null <"/proc/$pid/status" || continue
    fds=(/proc/"$pid"/fd/*)
    printf '%s %s:%s %s %s %s %s %s\n' "$1" "$pid" "${fields[19]}" "$name" "$rss" "${#fds[@]}" "${fields[17]}" \
      "$((fields[11] + fields[12]))"
  done >>"$out/samples.txt"
}

# screen_items: sets shown to the ids of the items the screen shows, as the display server lists
# them ("<generation digit><id> x y w h"); none where it has listed none yet.
shown=()
screen_items() {
  local table id
  shown=()
  own_output table board_read "$hits" 2>/dev/null || return 0
  while read -r id _; do
    shown+=("${id#[0-9]}")
  done <<<"$table"
}

# on_screen <id>: whether the screen shows an item of that id.
on_screen() {
  local id
  screen_items
  for id in "${shown[@]}"; do
    if [ "$id" = "$1" ]; then return 0; fi
  done
  return 1
}

# press_shown <id>: presses the item once the screen shows it, within 30 s (the greeting of a
# stamp covers the clock for 2 s, and a busy machine draws slowly); status 1 where it did not, or
# the soak was stopped.
press_shown() {
  local until=$((SECONDS + 30))
  until on_screen "$1"; do
    [ -z "$stopped" ] && [ "$SECONDS" -lt "$until" ] || return 1
    own_nap 0.2
  done
  "$vq" press "$1" >/dev/null 2>>"$out/commands.log"
}

# select_kind <id>: selects a stamp kind: presses its panel once the clock screen shows it, and
# again while the terminal has not taken it, until the terminal's log says that it selected the
# kind, 30 s at most. The display shows the clock's panels again as a greeting ends a little before
# the terminal has the clock screen back, and the terminal drops a touch, or a card, that comes
# meanwhile. Status 1 where the kind was not selected, or the soak was stopped.
select_kind() {
  local until=$((SECONDS + 30)) from
  while [ -z "$stopped" ] && [ "$SECONDS" -lt "$until" ]; do
    if ! on_screen "$1"; then
      own_nap 0.2
      continue
    fi
    own_output from log_size "$log"
    "$vq" press "$1" >/dev/null 2>>"$out/commands.log" || { own_nap 0.2; continue; }
    for _ in 1 2 3 4 5 6 7 8 9 10; do
      if board_read --at-most 1073741824 --from "$from" --has "区分採用 : ${1#_BG_} " "$log" 2>/dev/null; then return 0; fi
      own_nap 0.2
    done
  done
  return 1
}

# upload: the 通信 screen's 未送信データ送信, from the clock screen (Menu, 次へ, 通信), which sends
# every unsent stamp (the JSON edition those past the double-stamp window), then back to the clock.
# Its 戻る is taken once the upload has answered: it is pressed until the clock shows, 120 s at
# most. Status 1 where the screens did not go so, or the soak was stopped.
upload() {
  local until=$((SECONDS + 120))
  press_shown _BG_10000 && press_shown Next && press_shown 11 && press_shown Dakoku || return 1
  uploads_asked=$((uploads_asked + 1))
  while [ -z "$stopped" ] && [ "$SECONDS" -lt "$until" ]; do
    "$vq" press Back >/dev/null 2>>"$out/commands.log" || true
    for _ in 1 2 3 4 5 6 7 8 9 10; do
      if on_screen _BG_10000; then return 0; fi
      own_nap 0.2
    done
  done
  return 1
}

# nap_until <microseconds>: naps until that moment of EPOCHREALTIME (without its point), if it
# is still to come.
nap_until() {
  local ms=$((($1 - ${EPOCHREALTIME/[.,]/}) / 1000)) seconds
  [ "$ms" -gt 0 ] || return 0
  printf -v seconds '%d.%03d' $((ms / 1000)) $((ms % 1000))
  own_nap "$seconds"
}

# read_rows: sets stored, sent and uploads from the terminal's log since the stamping began.
read_rows() {
  local lines counts
  own_output lines board_read --at-most 1073741824 --from "$logged" "$log" 2>/dev/null || lines=""
  own_output stored rows_stored <<<"$lines"
  own_output counts rows_sent <<<"$lines"
  read -r sent uploads <<<"$counts"
}

# taken_since <rows>: "<taken> <cancelled>" of the mock cloud's stamps past the first <rows>.
taken_since() {
  mock_stamps | tail -n +$(($1 + 1)) | rows_taken
}

# log_size <file>: its size, 0 where there is none.
log_size() {
  stat -c %s "$1" 2>/dev/null || echo 0
}

# mock_stamps: the lines of the mock cloud's stamps.csv, one for each stamp it has taken since it
# started.
mock_stamps() {
  board_read --at-most 1073741824 "$root/var/mock-cloud/stamps.csv" 2>/dev/null || true
}

# The stamp kinds of the clock screen, as the display server lists its items: every panel but
# the menu's.
kinds=()
hits=$root/var/tmp/vistrel-hits.txt
screen_items
for id in "${shown[@]}"; do
  if [[ $id =~ ^_BG_[0-9]+$ ]] && [ "$id" != _BG_10000 ]; then kinds+=("$id"); fi
done
[ ${#kinds[@]} -gt 0 ] || kinds=(_BG_1)
cards=(0123456789abcdef "--typea 04a1b2c3")
log=$root/var/log/VantroQo.log
own_output logged log_size "$log"
if [ "$edition" != -Basic ]; then
  own_output counts taken_since 0
  read -r rows_before _ <<<"$counts"
fi

# A stamp cancels every stamp its holder made within the double-stamp window before it, of any
# kind. The soak's two card holders stamp every few seconds: it sets a short window, and holds
# each card only once the window and a second more (the terminal keeps a stamp's time in whole
# seconds) have passed since that card's last hold ended, so that every stamp stands.
window_held
[[ $window_now =~ ^[0-9]+$ ]] || refuse 1 "the board's double-stamp window was not read from $root/VnQo/app/DB/setting.db; see $out/commands.log"
window_before=$window_now
window_set=1
"$vq" set 二重打刻の有効秒数 "$window" >/dev/null 2>>"$out/commands.log" ||
  refuse 1 "the double-stamp window was not set to $window s; see $out/commands.log"
held_at=(0 0)
card_gap_us=$(((window + 1) * 1000000))

say "stamping for $minutes min with the kinds ${kinds[*]}, each card again $((window + 1)) s after it was last held at the soonest; samples every $every s in $out/samples.txt"
start=$SECONDS
end=$((start + minutes * 60))
next_sample=$start
# A cloud edition uploads every 5 minutes of stamping (halfway through a soak shorter than 10
# minutes), and once the stamping is done.
upload_every=$((minutes < 10 ? minutes * 30 : 300))
next_upload=$((start + upload_every))
held=0 refused=0 selected=0 n=0 uploads_asked=0
while [ -z "$stopped" ] && [ "$SECONDS" -lt "$end" ]; do
  if [ "$SECONDS" -ge "$next_sample" ]; then
    sample $((SECONDS - start))
    next_sample=$((next_sample + every))
  fi
  own_running "$run" || refuse 1 "./vq run ended after $((SECONDS - start)) s of stamping; see $out/run.log"
  if [ "$edition" != -Basic ] && [ "$SECONDS" -ge "$next_upload" ]; then
    upload || [ -n "$stopped" ] || refuse 1 "the 通信 screen's upload did not go back to the clock in 2 min; see $out/run.log"
    next_upload=$((next_upload + upload_every))
    continue
  fi
  card=$((n % 2))
  nap_until $((held_at[card] + card_gap_us))
  [ -z "$stopped" ] || break
  begun=$EPOCHREALTIME
  kind=${kinds[RANDOM % ${#kinds[@]}]}
  if select_kind "$kind"; then
    selected=$((selected + 1))
  elif [ -n "$stopped" ]; then
    break
  fi
  # shellcheck disable=SC2086  # a card's option and its ID
  if "$vq" card ${cards[card]} >/dev/null 2>>"$out/commands.log"; then
    held=$((held + 1))
  else
    refused=$((refused + 1))
  fi
  held_at[card]=${EPOCHREALTIME/[.,]/}
  n=$((n + 1))
  # The next stamp 1 to 2 s after this one began.
  nap_until $((${begun/[.,]/} + (1000 + RANDOM % 1000) * 1000))
done
stamped=$((SECONDS - start))
if own_running "$run"; then sample "$stamped"; fi

# The last upload, once the window of the last stamp has passed, which the JSON edition waits
# for; again while rows stored are not all sent (an upload asked for while a scheduled one runs
# is refused), three at most.
if [ "$edition" != -Basic ] && [ -z "$stopped" ] && own_running "$run"; then
  nap_until $((held_at[0] > held_at[1] ? held_at[0] + card_gap_us : held_at[1] + card_gap_us))
  for _ in 1 2 3; do
    upload || [ -n "$stopped" ] || refuse 1 "the 通信 screen's last upload did not go back to the clock in 2 min; see $out/run.log"
    read_rows
    [ -z "$stopped" ] && [ "$sent" -lt "$stored" ] || break
  done
fi

# The run ends, and the mock cloud writes what it took.
end_soak
read_rows
own_output terminal_log board_read --at-most 1073741824 --from "$logged" "$log" 2>/dev/null || true
own_output counts cards_counted <<<"$terminal_log"
read -r cards_taken cards_stored failed unselected full <<<"$counts"
# Each fault a line. A soak stopped before its time has held its last card only in part and not
# sent its last rows.
faults=""
if [ -z "$stopped" ]; then
  own_output faults cards_agree "$held" "$refused" "$((n - selected))" "$cards_taken" "$cards_stored" "$failed" "$unselected" "$full" || true
fi
if [ "$edition" != -Basic ]; then
  own_output counts taken_since "$rows_before"
  read -r taken cancelled <<<"$counts"
  if [ -z "$stopped" ]; then
    own_output rows_faults rows_agree "$stored" "$sent" "$taken" "$cancelled" || true
    faults+=${faults:+${rows_faults:+$'\n'}}$rows_faults
  fi
fi
# The window's fault is the report's, no longer the exit's to say.
faults+=${faults:+${window_fault:+$'\n'}}$window_fault
window_fault=""

own_output now date '+%Y-%m-%d %H:%M'
own_output cores nproc
read -r load1 load5 load15 _ </proc/loadavg
own_output rate awk -v n="$held" -v s="$stamped" 'BEGIN { printf "%.1f", s ? n * 60 / s : 0 }'
{
  printf 'soak-stamping: %s of stamping on ./vq run %s, %s, %s\n' "$((stamped / 60)) min $((stamped % 60)) s" "$edition" \
    "$now" "$cores cores, load $load1 $load5 $load15"
  printf 'cards held %d (%d more with no answer in 30 s), their kind selected before %d of them; taken by the terminal %s, stored %s (%s stamps), failed to store %s, with no kind selected %s, refused as dakoku.db holds its limit of unsent stamps %s\n' \
    "$held" "$refused" "$selected" "$cards_taken" "$cards_stored" "$stored" "$failed" "$unselected" "$full"
  printf '%s cards a minute, each card again %d s after it was last held at the soonest (the double-stamp window set to %d s)\n' \
    "$rate" "$((window + 1))" "$window"
  if [ "$edition" != -Basic ]; then
    printf 'rows stored %s, sent %s in %s uploads (%s asked for on the 通信 screen), taken by the mock cloud %s, %s of them cancellations\n' \
      "$stored" "$sent" "$uploads" "$uploads_asked" "$taken" "$cancelled"
  fi
  if [ -n "$faults" ]; then
    while IFS= read -r fault; do printf 'FAILED: %s\n' "$fault"; done <<<"$faults"
  fi
  printf '\n'
  # Per program, those there from the first sample to the last: resident memory at the start,
  # once settled and at the end, and the most; descriptors and threads at the start and the end;
  # CPU time over the soak.
  awk -v settled="$settled" -v ticks="$ticks" '
    FNR == NR { if (NR == 1 || $1 < first) first = $1; if ($1 > last) last = $1; next }
    { t = $1; key = $2
      if (t == first) there[key] = 1
      if (t == last && (key in there)) kept[key] = 1
      name[key] = $3
      if (!(key in rss0)) { rss0[key] = $4; fd0[key] = $5; th0[key] = $6; cpu0[key] = $7 }
      if (t >= settled && !(key in rssS)) rssS[key] = $4
      if ($4 > most[key]) most[key] = $4
      rss1[key] = $4; fd1[key] = $5; th1[key] = $6; cpu1[key] = $7 }
    END {
      printf "%-18s %10s %10s %10s %10s %12s %9s %9s\n", "program", "RSS start", "at " settled " s", "end", "most", "descriptors", "threads", "CPU s"
      for (key in kept)
        printf "%-18s %8.1fMB %8.1fMB %8.1fMB %8.1fMB %5d -> %-4d %3d -> %-3d %9.2f\n", name[key], rss0[key] / 1024, \
          (key in rssS ? rssS[key] : rss1[key]) / 1024, rss1[key] / 1024, most[key] / 1024, fd0[key], fd1[key], \
          th0[key], th1[key], (cpu1[key] - cpu0[key]) / ticks
    }' "$out/samples.txt" "$out/samples.txt" | { IFS= read -r header; printf '%s\n' "$header"; sort; }
} >"$out/report.txt"
cat "$out/report.txt"
[ "$stamped" -ge $((minutes * 60)) ] && [ -z "$faults" ]
