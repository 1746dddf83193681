#!/usr/bin/env bash
# soak-stamping.sh [minutes [-Basic | -Cloud | -Merid]]
# A run of the terminal soaked as a terminal on a wall lives: ./vq run of the edition (-Basic by
# default) stamps for the minutes given (30 by default), one stamp every 1 to 2 s: a stamp kind of
# the clock screen pressed (./vq press) and a demo user's card held (./vq card), 山田太郎's and
# 佐藤花子's in turn. Every program of the run is sampled every VNQ_SOAK_SAMPLE_S seconds (30 by
# default): its resident memory, its descriptors, its threads and its CPU time. The soak then ends
# the run (kill -INT "$(./vq pid)") and reports each program's figures at its start, after its
# first minutes and at the end, and the cards held against the stamps stored and, in a cloud
# edition, the rows the mock cloud took.
# It runs on the board root ./vq run takes (VNQ_ROOT, or build/board-root), which must be free,
# and on the programs of VNQ_BUILD_DIR or build/. It keeps ./vq run's lines, the samples and the
# report in build/soak-stamping/, which each soak starts afresh. Its exit status is 1 when the run
# could not start or ended before its time, or a card was not taken.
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
end_soak() {
  if [ -n "$run" ] && own_running "$run"; then
    own_signal INT "$run"
    if ! own_await 60 "$run"; then own_end "$run"; fi
  fi
}
trap end_soak EXIT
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
vq_pid=$("$vq" pid) || refuse 1 "./vq pid names no run; see $out/run.log"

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
  local pid stat fields name key value unit rss fds args arg
  for pid in $(descendants "$vq_pid"); do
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

# The stamp kinds of the clock screen, as the display server lists its items: every panel but
# the menu's.
kinds=()
hits=$root/var/tmp/vistrel-hits.txt
if items=$(board_read "$hits" 2>/dev/null); then
  while read -r id _; do
    id=${id#[0-9]}
    if [[ $id =~ ^_BG_[0-9]+$ ]] && [ "$id" != _BG_10000 ]; then kinds+=("$id"); fi
  done <<<"$items"
fi
[ ${#kinds[@]} -gt 0 ] || kinds=(_BG_1)
cards=(0123456789abcdef "--typea 04a1b2c3")
log=$root/var/log/VantroQo.log
logged=$(stat -c %s "$log" 2>/dev/null || echo 0)
# mock_rows: how many stamps the mock cloud of the run has taken since it started, one line each.
mock_rows() {
  board_read --at-most 1073741824 "$root/var/mock-cloud/stamps.csv" 2>/dev/null | grep -c . || true
}
if [ "$edition" != -Basic ]; then rows_before=$(mock_rows); fi

say "stamping for $minutes min with the kinds ${kinds[*]}; samples every $every s in $out/samples.txt"
start=$SECONDS
end=$((start + minutes * 60))
next_sample=$start
held=0 refused=0 presses=0 n=0
while [ -z "$stopped" ] && [ "$SECONDS" -lt "$end" ]; do
  if [ "$SECONDS" -ge "$next_sample" ]; then
    sample $((SECONDS - start))
    next_sample=$((next_sample + every))
  fi
  own_running "$run" || refuse 1 "./vq run ended after $((SECONDS - start)) s of stamping; see $out/run.log"
  begun=$EPOCHREALTIME
  kind=${kinds[RANDOM % ${#kinds[@]}]}
  if "$vq" press "$kind" >/dev/null 2>>"$out/commands.log"; then presses=$((presses + 1)); fi
  # shellcheck disable=SC2086  # a card's option and its ID
  if "$vq" card ${cards[n % 2]} >/dev/null 2>>"$out/commands.log"; then
    held=$((held + 1))
  else
    refused=$((refused + 1))
  fi
  n=$((n + 1))
  # The next stamp 1 to 2 s after this one began.
  gap_ms=$((1000 + RANDOM % 1000))
  taken_ms=$(((${EPOCHREALTIME/[.,]/} - ${begun/[.,]/}) / 1000))
  if [ "$taken_ms" -lt "$gap_ms" ]; then own_nap "$(printf '%d.%03d' $(((gap_ms - taken_ms) / 1000)) $(((gap_ms - taken_ms) % 1000)))"; fi
done
stamped=$((SECONDS - start))
if own_running "$run"; then sample "$stamped"; fi

# The run ends, and the mock cloud writes what it took.
own_signal INT "$run"
own_await 60 "$run" || own_end "$run"
terminal_log=$(board_read --at-most 1073741824 --from "$logged" "$log" 2>/dev/null || true)
stored=$(grep -c "打刻保存 userID:" <<<"$terminal_log" || true)
failed=$(grep -c "打刻保存失敗" <<<"$terminal_log" || true)
unselected=$(grep -c "パネルが選択されていません" <<<"$terminal_log" || true)
# Each upload that sent stamps: "打刻データ 送信中 <n>件", n from 1.
uploads=$(grep -c "打刻データ 送信中 [1-9][0-9]*件" <<<"$terminal_log" || true)
rows_sent=$(grep -o "打刻データ 送信中 [1-9][0-9]*件" <<<"$terminal_log" | tr -dc '0-9\n' | awk '{ n += $1 } END { print n + 0 }' || true)
sent=""
if [ "$edition" != -Basic ]; then sent=$(($(mock_rows) - rows_before)); fi

{
  printf 'soak-stamping: %s of stamping on ./vq run %s, %s, %s\n' "$((stamped / 60)) min $((stamped % 60)) s" "$edition" \
    "$(date '+%Y-%m-%d %H:%M')" "$(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
  # A kind pressed while the greeting of the stamp before still shows is not there to press: the
  # card then stamps the kind still selected, or finds none.
  printf 'cards held %d (%d more not taken), kinds pressed before %d of them; stamps stored %s, not stored %s, cards with no kind selected %s' \
    "$held" "$refused" "$presses" "$stored" "$failed" "$unselected"
  if [ -n "$sent" ]; then
    printf '; rows sent %s in %s uploads, the mock cloud took %s' "$rows_sent" "$uploads" "$sent"
  fi
  printf '\n%s cards a minute\n' "$(awk -v n="$held" -v s="$stamped" 'BEGIN { printf "%.1f", s ? n * 60 / s : 0 }')"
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
[ "$refused" -eq 0 ] && [ "$stamped" -ge $((minutes * 60)) ]
