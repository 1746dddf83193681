# Sourced by scripts/soak-stamping.sh: how the stamping soak counts the rows of stamps, from the
# terminal's log and the mock cloud's stamps.csv, and how it judges them. Each reads its lines on
# standard input. tests/core/test_scripts_test.cpp runs them on lines of its own.

# rows_stored: the rows the terminal stored, one log line "打刻保存 userID:" for each kind a card
# stamped.
rows_stored() {
  awk '/打刻保存 userID:/ { rows++ } END { printf "%d\n", rows }'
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

# rows_agree <stored> <sent> <taken> <cancelled>: whether a cloud soak sent rows, the mock cloud
# took none as cancelled (the soak's stamps all stand), and the terminal stored, sent and the mock
# took as many; where not, one line for each fault on standard output, and status 1.
rows_agree() {
  local agree=0
  if [ "$2" -eq 0 ]; then
    echo "no row was sent to the mock cloud"
    agree=1
  fi
  if [ "$4" -ne 0 ]; then
    echo "$4 of the rows taken by the mock cloud were cancellations: a stamp cancelled one its holder made within the double-stamp window before it"
    agree=1
  fi
  if [ "$1" -ne "$2" ] || [ "$2" -ne "$3" ]; then
    echo "rows stored $1, sent $2 and taken by the mock cloud $3 differ"
    agree=1
  fi
  return "$agree"
}
