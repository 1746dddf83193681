# Sourced by scripts/soak-stamping.sh: how the stamping soak counts the cards and the rows of
# stamps, from the terminal's log and the mock cloud's stamps.csv, and how it judges them and the
# double-stamp window it set back. Each count reads its lines on standard input; each judgement
# prints a line for each fault it finds and returns 1 where it found any.
# tests/core/test_scripts_test.cpp runs them on lines of its own.

# rows_stored: the rows the terminal stored, one log line "打刻保存 userID:" for each kind a card
# stamped.
rows_stored() {
  awk '/打刻保存 userID:/ { rows++ } END { printf "%d\n", rows }'
}

# cards_counted: "<taken> <stored> <failed> <unselected> <full>", the cards the terminal took, a
# line of onCardTouch with its card each, and of those: the cards it stored, a line
# "打刻保存 userID:" for each kind a card stamped, all of one user and one time; those whose store
# failed, "打刻保存失敗"; those that found no kind selected, "パネルが選択されていません"; and those
# it refused because dakoku.db holds its limit of unsent stamps, "打刻拒否 未送信打刻件数が上限".
cards_counted() {
  awk '
    /Form1Clock::onCardTouch\(.*\]: (true|false) (true|false) "/ { taken++ }
    match($0, /打刻保存 userID: [0-9]+ kubunCode: [0-9]+ now: "[^"]*"/) {
      split(substr($0, RSTART, RLENGTH), field, " ")
      card = field[3] " " field[7]
      if (card != last) stored++
      last = card
    }
    /打刻保存失敗/ { failed++ }
    /パネルが選択されていません/ { unselected++ }
    /打刻拒否 未送信打刻件数が上限/ { full++ }
    END { printf "%d %d %d %d %d\n", taken, stored, failed, unselected, full }'
}

# rows_sent: "<rows> <uploads>", the rows the terminal's uploads sent and the uploads that sent
# any. An upload says, before each batch it reads, the rows it has sent so far,
# "打刻データ 送信中 <n>件", 0 before its first: the rows it sent are its last count. A batch that
# failed ends the upload without a count, its rows still unsent.
rows_sent() {
  awk '
    match($0, /打刻データ 送信中 [0-9]+件/) {
      n = substr($0, RSTART, RLENGTH)
      gsub(/[^0-9]/, "", n)
      if (n + 0 == 0 && last > 0) { rows += last; uploads++ }
      last = n + 0
    }
    END {
      if (last > 0) { rows += last; uploads++ }
      printf "%d %d\n", rows, uploads
    }'
}

# rows_taken: "<rows> <cancelled>", the stamps the mock cloud took, one line of its stamps.csv
# each ("<client>,<user>,<kind>,<time>,<flag>"), and those of them sent as cancelled, flag 3.
rows_taken() {
  awk -F, 'NF { rows++; if ($NF == 3) cancelled++ } END { printf "%d %d\n", rows, cancelled }'
}

# fault <line>: says a fault a judgement found, in a line on standard output, and marks that the
# judgement found one (agree, the caller's own, 1).
fault() {
  echo "$1"
  agree=1
}

# cards_agree <held> <unanswered> <unselected kinds> <taken> <stored> <failed> <unselected> <full>:
# whether every card the soak held, of those ./vq card saw answered (<held>) and those it gave up
# on (<unanswered>), was stored, with the kind the soak selected for it; the last five are
# cards_counted's. Where not, one line for each fault on standard output, and status 1: the cards
# not stored and why, the kinds the terminal did not take, the cards with no answer.
cards_agree() {
  local cards=$(($1 + $2)) agree=0 why="" part
  local otherwise=$(($4 - $5 - $6 - $7 - $8)) untaken=$(($1 + $2 - $4))
  if [ "$5" -lt "$cards" ]; then
    for part in "$6 failed to store (打刻保存失敗)" "$7 found no kind selected" \
      "$8 were refused: dakoku.db holds its limit of unsent stamps" \
      "$otherwise were taken and stamped nothing (see the terminal's log)" "$untaken were not taken by the terminal"; do
      if [ "${part%% *}" -gt 0 ]; then why+=${why:+, }$part; fi
    done
    fault "$((cards - $5)) of $cards cards were not stored${why:+: }$why"
  elif [ "$5" -gt "$cards" ]; then
    fault "the terminal stored $5 cards, more than the $cards the soak held"
  fi
  if [ "$3" -gt 0 ]; then fault "$3 of $cards kinds were not selected: the terminal took no press of the kind's panel in 30 s"; fi
  if [ "$2" -gt 0 ]; then fault "$2 of $cards cards got no answer in 30 s (./vq card; see commands.log)"; fi
  return "$agree"
}

# rows_agree <stored> <sent> <taken> <cancelled>: whether a cloud soak sent rows, the mock cloud
# took none as cancelled (the soak's stamps all stand), and the terminal stored, marked sent and
# the mock took as many; where not, one line for each fault on standard output, and status 1. A
# row the terminal sent counts as sent once the terminal has marked it so: rows the mock took
# that the terminal did not mark are said as such, not as rows never sent.
rows_agree() {
  local agree=0
  if [ "$2" -eq 0 ] && [ "$3" -eq 0 ]; then fault "no row was sent to the mock cloud"; fi
  if [ "$3" -gt "$2" ]; then fault "the mock cloud took $3 rows, the terminal marked $2 of them sent"; fi
  if [ "$4" -ne 0 ]; then
    fault "$4 of the rows taken by the mock cloud were cancellations: a stamp cancelled one its holder made within the double-stamp window before it"
  fi
  if [ "$1" -ne "$2" ] || [ "$2" -ne "$3" ]; then fault "rows stored $1, sent $2 and taken by the mock cloud $3 differ"; fi
  return "$agree"
}

# window_agrees <seconds> <held>: whether the board's double-stamp window, which the soak set for
# its run, holds again the seconds it held before (<held>: what setting.db holds now, empty where
# it was not read); where not, one line on standard output, and status 1.
window_agrees() {
  local agree=0
  if [ "$2" != "$1" ]; then
    fault "the board's double-stamp window, 二重打刻の有効秒数, was left at ${2:-an unread value}${2:+ s}, not set back to $1 s (see commands.log); ./vq set 二重打刻の有効秒数 $1 does it"
  fi
  return "$agree"
}
