# Sourced by vq: the life of a ./vq run on a board root, from holding the root to ending every
# program it started, and the check the commands that reach the running terminal make. Needs
# here (the checkout), build (the build tree whose programs run), VNQ_ROOT (the board root,
# absolute, as the board root rule took it), default_root, run_sockets and says (what vq's
# messages begin with) from vq, scripts/messages.sh and sim/root-folders.sh. It waits on and
# signals the processes of the run only through sim/own-processes.sh.
. "$here/sim/own-processes.sh"
# The hold of the board root, the record of its holder and the look at a lock (sim/root-lock.sh).
. "$here/sim/root-lock.sh"

# The folders where the run's own files go: its sockets, links, logs and records, the touch
# feed and the cloud's settings. Each is a real folder of the root; a link there, which would
# take the run's files out of the root, stops the run before anything is written (the board's
# other folders are sim/make-board-root.sh's to check).
run_folders=(sim tmp dev dev/input var/log var/tmp VnQo/var)

# The files a run makes afresh on the board root: its sockets, the reader's link and the card
# service's start gate. Each run removes what earlier ones left (clear_earlier_run: a socket of a
# run that ended would have ./vq press or ./vq card talk to no one); a folder in the place of
# one, or of the touch feed, is no leftover of a run and stops it, and so does a link or a file
# on the way to the run's folders, both before anything is written (refuse_run_files_in_the_way).
# From then on the run's files are its own to remove as it ends (cleared): before, the root may
# be another run's, and its folders are not yet known to be real folders of the root.
run_files=("${run_sockets[@]}" /dev/ttyS0 /var/log/iccard_start)
cleared=""
refuse_run_files_in_the_way() {
  local path
  for path in "${run_files[@]}" /dev/input/event0; do
    if [ -d "$VNQ_ROOT$path" ] && [ ! -L "$VNQ_ROOT$path" ]; then in_the_way "$VNQ_ROOT$path" "a folder" "${path##*/}"; fi
  done
  look_at_folders "$VNQ_ROOT" "${run_folders[@]}"
}
clear_earlier_run() {
  local path
  root_folders "$VNQ_ROOT" "${run_folders[@]}"
  cleared=1
  # A socket file may be held by a socket, and is not the run's to remove then: the layout
  # removes those no socket holds (clear_sockets), once the build has made the program that tells.
  for path in "${run_files[@]}"; do
    if [ ! -S "$VNQ_ROOT$path" ] || [ -L "$VNQ_ROOT$path" ]; then rm -f "$VNQ_ROOT$path"; fi
  done
}

# The processes of the run, each as sim/own-processes.sh knows it: vq itself, the terminal and
# the programs started beside it, the step of the run's preparation under way and the guard of
# the preparation's steps. Every one of them but the guard, and everything they start, carries
# the run's mark, VNQ_RUN_MARK=<run_mark> (sim/run-marks.sh), from its program's start on.
# Each program beside the terminal is noted with what the run calls it (program_called) and the
# log it writes (program_log; none where it says its lines in the run's output).
own_self run_self
run_mark="$$-${EPOCHREALTIME/[.,]/}"
terminal=""
run_programs=()
declare -A program_called=() program_log=()
# Set once the first program of the run is started: from then on, processes with the run's mark
# may be there beyond the steps' (which the guard of the steps ends).
programs_started=""
step=""
guard=""
. "$here/sim/run-marks.sh"

# start_own <variable> [--as <what it is>] [--in <folder>] [--log <file>] [--keep-input] <program>
# [arguments...]: the one way the run starts a process beside vq: the program runs in the
# background, in the folder given, its output added to the log given (vq's own otherwise), with
# vq's standard input where asked (for sudo or apt-get) or none, and with the run's mark
# (run_marked). The process is the run's from the moment it is there: vq notes it in the variable
# before it takes a signal (start_begins, start_noted). A program beside the terminal
# (run_programs) is noted with what the run calls it and where it logs, which the run says should
# it end while the run is up (program_ended).
start_own() {
  local noted=$1 folder="" log="" called="" keep_input="" pid
  shift
  while :; do
    case $1 in
      --as) called=$2; shift 2 ;;
      --in) folder=$2; shift 2 ;;
      --log) log=$2; shift 2 ;;
      --keep-input) keep_input=1; shift ;;
      *) break ;;
    esac
  done
  if [ "$noted" != step ]; then
    programs_started=1
    own_quiet_children
  fi
  start_begins
  if [ -n "$keep_input" ]; then
    run_marked "$folder" "$log" "$@" <&0 &
  else
    run_marked "$folder" "$log" "$@" </dev/null &
  fi
  pid=$!
  start_noted "$noted" "$pid" "$1"
  if [ "$noted" = run_programs ]; then
    program_called[$started]=${called:-${1##*/}}
    program_log[$started]=$log
  fi
}

# run_marked <folder> <log> <program> [arguments...]: in the process start_own started, runs the
# program in place of it (run_program), in the folder where one is given, its output added to the
# log where one is given, with the run's mark in its environment.
run_marked() {
  local folder=$1 log=$2
  shift 2
  if [ -n "$folder" ]; then cd "$folder" || exit 1; fi
  if [ -n "$log" ]; then exec >>"$(board_output "$log")" 2>&1; fi
  held_before_mark "$1"
  run_program env "VNQ_RUN_MARK=$run_mark" "$@"
}

# start_begins, start_noted <variable> <pid> <program>: around the start of a process of the run:
# a signal that comes between the two waits (own_hold_signals) until the process is noted
# (own_note) in started and in the variable (run_programs: added to the programs beside the
# terminal), and ends the run then, that process with it. Between its start and its note, a
# process would be no one's to end: it may not carry the run's mark yet.
start_begins() {
  own_hold_signals
}
start_noted() {
  held_before_note "$3"
  own_note started "$2"
  if [ "$1" = run_programs ]; then run_programs+=("$started"); else printf -v "$1" '%s' "$started"; fi
  own_release_signals
}

# held_before_mark <program>, held_before_note <program>: how a test sends a signal at the very
# moment between a program's start and its note, while the process started for it carries no mark
# yet: with VNQ_TEST_HOLD_START=<the program's file name>:<folder>, that process says it is there
# in <folder>/started and waits, before it is given the run's mark, until <folder>/go is there;
# vq waits to note it until <folder>/note is there. Neither waits on once the folder is gone (the
# test has ended): the process then ends, never to run its program with no one to end it.
held_before_mark() {
  local hold=${VNQ_TEST_HOLD_START:-}
  if [ -z "$hold" ] || [ "${1##*/}" != "${hold%%:*}" ]; then return 0; fi
  : >"${hold#*:}/started"
  until [ -e "${hold#*:}/go" ]; do
    [ -d "${hold#*:}" ] || exit 1
    own_nap 0.05
  done
}
held_before_note() {
  local hold=${VNQ_TEST_HOLD_START:-}
  if [ -z "$hold" ] || [ "${1##*/}" != "${hold%%:*}" ]; then return 0; fi
  until [ -e "${hold#*:}/note" ] || [ ! -d "${hold#*:}" ]; do own_nap 0.05; done
}

# start_step_guard: the steps of the preparation carry the run's mark in their environment, and
# so does everything they start (sim/run-marks.sh); sim/step-guard.sh ends every process with
# the mark when the run ends, also when vq itself is killed outright (the guard's parent-death
# signal). The guard itself carries no mark. No step starts before the guard says it is ready: a
# busy machine may take a second or more to start it, and a guard ended before it could take the
# signal would leave the step running.
start_step_guard() {
  if [ -z "${parent_death_signal:-}" ] && setpriv --pdeathsig TERM -- true 2>/dev/null; then parent_death_signal=TERM; fi
  start_begins
  coproc step_guard {
    held_before_mark step-guard.sh
    run_program "$here/sim/step-guard.sh" "$run_mark" "$run_self" 8<&-
  }
  start_noted guard "$step_guard_PID" step-guard.sh
  local from=${step_guard[0]:-} to=${step_guard[1]:-} said=""
  if [ -n "$from" ]; then
    read -r -u "$from" said || true
    exec {from}<&- {to}>&-
  fi
  [ "$said" = ready ] || refuse 1 "the guard of the run's steps (sim/step-guard.sh) did not start"
}

# beside <program> [arguments...]: runs a step of the run's preparation (the package install,
# the build, the board root's layout) beside vq, which waits for it, as it does for the
# terminal: a signal to vq is taken at once, and ends the step with the run (end_run), not only
# once the step has ended. The step keeps vq's standard input (for sudo or apt-get).
beside() {
  start_own step --keep-input "$@"
  local status=0
  own_wait "$step" || status=$?
  step=""
  # A step that SIGPIPE ended (status 141) wrote to an output that closed.
  if [ "$status" -eq 141 ]; then output_closed "Broken pipe"; fi
  return "$status"
}

# say_out <text>: a line of the run on standard output, "<says>: <text>". An output that cannot be
# written any more ends the run (output_closed): bash would end vq by SIGPIPE without a word where
# the reader of a pipe has ended (`./vq run | head -1`), or say only its own "echo: write error"
# where a disk is full (`./vq run > /dev/full`).
say_out() {
  local said
  { own_output said say_line "$1"; } 3>&1 || output_closed "${said##*: }"
}

# say_line <text>: the line of say_out on descriptor 3, what it could not write said on standard
# error.
say_line() {
  { trap '' PIPE; printf '%s: %s\n' "$says" "$1" >&3; } 2>&1
}

# output_closed <reason>: ends the run, saying in one line on standard error that its output
# closed, and why.
output_closed() {
  refuse 1 "its output closed (${1:-it cannot be written}); the run ends"
}

# end_steps: ends the step under way and every process it started (the guard does), and waits
# until they are gone; with no step under way only the guard goes. Where the guard did not end
# so, having found none left (its status 0) or named those SIGKILL did not end (its status 3),
# vq looks for marked processes itself and ends those it finds: none outlives the run whatever
# became of the guard. The guard's sweep takes 8 s at most; a guard that has not ended 10 s
# after it was asked to is ended as the run's programs are (own_end).
end_steps() {
  [ -n "$guard" ] || return 0
  own_signal TERM "$step" "$guard"
  local guard_status=0
  if own_await 10 "$guard"; then
    own_wait "$guard" || guard_status=$?
  else
    own_end "$guard"
    guard_status=1
  fi
  if [ "$guard_status" -ne 0 ] && [ "$guard_status" -ne 3 ]; then end_marked_processes "$run_mark" "the run's preparation" || true; fi
  if [ -n "$step" ]; then own_end "$step"; fi
  guard="" step=""
}

# run_program <program> [arguments...]: runs the program in place of this (sub)shell, with the
# default actions of SIGINT and SIGQUIT (a shell without job control starts what it runs in the
# background with both ignored). Where setpriv can, it asks the kernel to send the program
# SIGTERM when vq ends (its parent-death signal): a run killed outright (SIGKILL) leaves no
# program of its own running.
run_program() {
  trap - INT QUIT
  own_close_descriptors
  if [ -n "${parent_death_signal:-}" ]; then exec setpriv --pdeathsig TERM -- "$@"; fi
  exec "$@"
}

# end_run: ends every process of the run, the terminal first, then all the others together, the
# programs and whatever they started, however deep (end_marked_processes: all carry the run's
# mark), each within 8 s, and removes the sockets they leave and the record of the run, as far as
# the run has come; vq runs it on its way out, however that comes (a second Ctrl-C meanwhile is
# ignored). A program whose mark is not there (it has not come to its program yet, or its
# environment changed as it started) is ended by its note (own_end), and what it started
# meanwhile by a second sweep. A signal noted before ends the run its own way (end_run_on): vq
# may come here as a command that the signal ended too (Ctrl-C reaches every process of the
# terminal's foreground) fails, and ends vq.
end_run() {
  own_take_signal
  own_ignore INT TERM HUP
  # vq's own lines as it ends the run go to its standard error (say, through says_to); bash's own,
  # of the programs that a signal ended, which bash says at whatever command comes once it has
  # collected them, to no one.
  exec {says_to}>&2
  end_run_quietly 2>/dev/null
  exec {says_to}>&-
  says_to=""
}

# end_run_quietly: the steps of end_run, with bash's own lines to no one.
end_run_quietly() {
  end_steps
  if [ -n "$terminal" ]; then own_end "$terminal"; fi
  if [ -n "$programs_started" ]; then
    end_marked_processes "$run_mark" || true
    if [ ${#run_programs[@]} -gt 0 ]; then own_end "${run_programs[@]}"; fi
    end_marked_processes "$run_mark" || true
  fi
  if [ -n "$cleared" ]; then clear_sockets "${run_sockets[@]/#/$VNQ_ROOT}"; fi
  drop_holder
}

# say_run_ended <how it ended>: the run's last line, once every program of it has ended
# (end_run): "vq run: <how it ended>; board root free". vq lets its hold of the root go first and
# waits up to 5 s for what it started to let go too (a command the terminal started in a session
# of its own ends by itself); whatever holds the root after that is named. A reader of vq's
# output that has gone (a pipe, a closed terminal) takes the line with it, and nothing else.
say_run_ended() {
  trap '' PIPE
  jobs >/dev/null 2>&1
  exec 8<&-
  local held=""
  if ! (exec 9<"$VNQ_ROOT" && flock -w 5 -s 9) 2>/dev/null; then
    held=$(lock_holders "$VNQ_ROOT" | awk '{ printf "%s%s %s", sep, $1, $3; sep = ", " }') || true
  fi
  if [ -z "$held" ] && ! root_locked; then
    echo "$says: $1; board root free" 2>/dev/null || true
  else
    echo "$says: $1; board root $VNQ_ROOT still held by ${held:-a process vq cannot see}" 2>/dev/null || true
  fi
}

# end_run_on <signal>: Ctrl-C (SIGINT), SIGTERM or SIGHUP to ./vq run ends the run, then vq
# itself by the same signal, as its caller expects of a program the signal ended.
end_run_on() {
  trap - EXIT
  end_run
  # Before it held the board root, the run had nothing of the root's to free, and the root may
  # be another run's.
  if [ -n "${root_held:-}" ]; then
    say_run_ended "ended on $1"
  else
    trap '' PIPE
    echo "$says: ended on $1 before it held a board root" 2>/dev/null || true
  fi
  own_end_by "$1"
}

# run_terminal <edition>: runs the terminal beside vq, which watches it and the programs beside
# it (program_gone): a signal to vq is taken at once (end_run_on), not only once the terminal has
# ended. A terminal that ends by itself ends the run, which says how, and vq with the terminal's
# status; a program beside it that ends ends the run too (program_ended).
run_terminal() {
  say_out "board root $VNQ_ROOT (log: $VNQ_ROOT/var/log/VantroQo.log); Ctrl-C ends the terminal"
  local logged status
  own_output logged size_of "$VNQ_ROOT/var/log/VantroQo.log"
  start_own terminal --in "$VNQ_ROOT/VnQo/app/App" ./VantroQo "$1"
  await_clock_screen "$logged"
  need_card_listener "$logged"
  until program_gone; do own_nap 0.25; done
  [ "$gone" = "$terminal" ] || program_ended "$gone"
  status=0
  own_wait "$terminal" || status=$?
  terminal=""
  trap - EXIT
  end_run
  ended_how "$status"
  say_run_ended "the terminal ended ($how)"
  exit "$status"
}

# program_gone: sets gone to a process of the run that has ended, a program beside the terminal
# (run_programs) or the terminal; status 1 while every one of them runs. Each look reads a file of
# /proc a process, and starts none.
gone=""
program_gone() {
  local own
  for own in "${run_programs[@]}" ${terminal:+"$terminal"}; do
    if ! own_running "$own"; then
      gone=$own
      return 0
    fi
  done
  return 1
}

# program_ended <own>: a program beside the terminal has ended while the run is up. The board
# starts none of them again (the terminal only connects again and again to a display server that
# is gone), so the run would go on without it, silent: vq says which program ended, how and where
# its log is, ends the run as it does when the terminal ends, and exits with status 1.
program_ended() {
  local own=$1 status=0 called where="what it said is above"
  own_wait "$own" || status=$?
  ended_how "$status"
  called=${program_called[$own]:-a program of the run}
  if [ -n "${program_log[$own]:-}" ]; then where="see ${program_log[$own]}"; fi
  # A reader of vq's output that has gone takes the line with it, and nothing else.
  trap '' PIPE
  say "$called ended ($how) while the run was up; $where" || true
  trap - EXIT
  end_run
  say_run_ended "$called ended ($how)"
  exit 1
}

# ended_how <status>: sets how to the way a process of that status ended, as the run says it:
# "status 1", or "on SIGKILL, status 137" where a signal ended it.
how=""
ended_how() {
  local signal
  how="status $1"
  if [ "$1" -gt 128 ] && own_output signal kill -l "$1" 2>/dev/null; then how="on SIG$signal, status $1"; fi
}

# The most of a program's log the run reads past the size it had as the program started (a few
# kilobytes by the time the clock screen is up): a log past it is refused, as any board file past
# the bound of its read (board_read).
log_window=$((16 * 1024 * 1024))

# await_clock_screen <log size>: says, in one line, once the terminal's clock screen is on the
# display and takes cards: the display has answered that it shows it, which the terminal logs
# ("アクティブ化") in its log past the size it had as the terminal started (runs append to it),
# whichever display runs. vq looks four times a second beside the terminal and takes a signal
# at once; a program of the run that ends first (program_gone), the terminal or one beside it,
# ends the wait, and a log that cannot be read (board_read: a FIFO, a link or a folder in its
# place) ends the run, naming it. (Bash's line of a terminal that
# a signal ended meanwhile, which it says as it collects it, is said to no one: vq says how it
# ended.)
await_clock_screen() {
  local status
  while :; do
    status=0
    read_quietly --at-most "$log_window" --from "$1" --has 'アクティブ化' "$VNQ_ROOT/var/log/VantroQo.log" || status=$?
    case $status in
      0) break ;;
      1 | 4) ;;
      *) exit 1 ;;
    esac
    ! program_gone || return 0
    own_nap 0.25
  done
  say_out "the clock screen is up ($SECONDS s after ./vq run started)"
}

# read_quietly <board_read's arguments...>: board_read, its lines on vq's standard error, and
# bash's own, of a program of the run that a signal ended meanwhile (which bash says once the read
# tool's end comes), to no one.
read_quietly() {
  local status=0
  exec {says_to}>&2
  board_read "$@" 2>/dev/null || status=$?
  exec {says_to}>&-
  says_to=""
  return "$status"
}

# need_card_listener <log size>: once the clock screen is up (and every program of the run runs:
# one that has ended is said first, run_terminal), the terminal has tried to listen
# on the card service's socket. Where its log, past <log size>, says it could not (another server
# holds the socket; the terminal tries again every few seconds), no card would reach it: the run
# ends, saying why as the terminal's log does. A log that cannot be read ends the run, naming it.
# The log is looked at by the read tool alone, with no command substitution, whose child shell
# the usual run waits on just as a Ctrl-C is most likely to come: bash (5.2) may then run vq's
# trap from within its parse of the next command substitution, where the trap's own text does
# not parse ("unexpected EOF while looking for matching `)'"), and the run would end as if the
# terminal alone had been ended. Only a run that ends here reads the line out.
need_card_listener() {
  local socket="$VNQ_ROOT/tmp/iccard.uds" log="$VNQ_ROOT/var/log/VantroQo.log" status=0 said why
  ! program_gone || return 0
  read_quietly --at-most "$log_window" --from "$1" --has "Not able to start the Server \"$socket\"" "$log" || status=$?
  case $status in
    0) ;;
    1 | 4) return 0 ;;
    *) exit 1 ;;
  esac
  own_output said last_said "$log" "$1" "Not able to start the Server \"$socket\"" || true
  own_output why sed -n 's/.*Not able to start the Server "[^"]*" "\([^"]*\)".*/\1/p' <<<"$said"
  refuse 1 "the terminal cannot listen on $socket, where the card service sends the cards${why:+: $why}; see $log"
}

# The display server Vistrel, started first from /VnQo/app/App (the terminal's screen client
# drops an update sent before it is connected); its lines go to <board root>/var/log/Vistrel.log.
start_display() {
  if [ "${VNQ_DISPLAY:-}" = stand-in ] || [ ! -x "$build/Vistrel/Vistrel" ]; then
    start_display_stand_in
    return
  fi
  local socket="$VNQ_ROOT/tmp/vistrel.uds" log="$VNQ_ROOT/var/log/Vistrel.log" logged
  unlink_links "$log"
  own_output logged size_of "$log"
  start_own run_programs --as "the display server" --in "$VNQ_ROOT/VnQo/app/App" --log "$log" ./Vistrel
  await_program "$started" "listened on $socket" "$logged" own_listens "$started" "$socket"
}

# await_program <own> <what it does> <its log's size> <test...>: waits until the test holds, for
# as long as the program beside the terminal lives, however long a busy machine takes to start
# it. A program that ends first ends the run, saying that it could not start: why, where the
# program said in its log (past the size it had as the program started) that it cannot listen
# on a socket, and its log. A program started before it that ends meanwhile ends the run too
# (program_ended).
await_program() {
  local own=$1 what=$2 logged=$3 log why
  shift 3
  log=${program_log[$own]}
  until "$@"; do
    if program_gone; then
      [ "$gone" = "$own" ] || program_ended "$gone"
      own_output why last_said "$log" "$logged" "cannot listen on "
      why=${why:+cannot listen on ${why##*cannot listen on }}
      refuse 1 "${program_called[$own]} could not start: ${why:-it ended before it $what}; see $log"
    fi
    own_nap 0.1
  done
}

# last_said <log> <size> <text>: the last line the log holds past its first <size> bytes
# (said_since) that holds the text.
last_said() {
  said_since "$1" "$2" | grep -F -- "$3" | tail -n 1
}

# size_of <file>: the size of the file (0 when there is none), to read what a program writes to
# it from then on (said_since).
size_of() {
  stat -c %s -- "$1" 2>/dev/null || echo 0
}

# said_since <log> <size>: what the log holds past its first <size> bytes, read as every board
# file is (board_read): nothing where something other than a file stands in its place, nor where
# more than log_window bytes stand past them.
said_since() {
  board_read --at-most "$log_window" --from "$2" "$1" 2>/dev/null || true
}

# The simulated reader on <board root>/dev/ttyS0 and cardpoll on it, beside the terminal.
# cardpoll's lines go to <board root>/var/log/cardpoll.log.
start_card_reader() {
  unlink_links "$VNQ_ROOT/var/log/sim-reader.log" "$VNQ_ROOT/var/log/cardpoll.log"
  local log="$VNQ_ROOT/var/log/sim-reader.log" logged
  own_output logged size_of "$log"
  start_own run_programs --as "the simulated reader" --log "$log" "$build/sim/reader/vnq_sim_reader"
  # cardpoll opens the line once this run's reader has linked it (the run removed any earlier
  # link), which it does once it listens on its control socket.
  await_program "$started" "linked $VNQ_ROOT/dev/ttyS0" "$logged" reader_linked "$started"
  # cardpoll waits for /var/log/iccard_start, which the terminal writes at its settings load.
  # Its chip is a program on a shared machine, which may answer later than a chip on the
  # board's line: each exchange of its polling has a second where the board's chip has 100 ms,
  # and each of its start-up, which a busy machine may hold up for seconds while the run's
  # programs start, 30 s (VNQ_CARDPOLL_START_WAIT_MS); a reader that has not answered one in
  # that time is stopped or wedged, and cardpoll ends saying which step it did not answer.
  VNQ_CARDPOLL_START_WAIT_MS=30000 start_own run_programs --as "the card service cardpoll" --log "$VNQ_ROOT/var/log/cardpoll.log" "$build/reader/cardpoll/cardpoll" -t 1000
}

# reader_linked <own>: whether the simulated reader of the run listens on its control socket
# itself and has linked the line.
reader_linked() {
  own_listens "$1" "$VNQ_ROOT/tmp/vnq_sim_reader.ctl" && [ -L "$VNQ_ROOT/dev/ttyS0" ]
}

# need_no_mock_cloud <edition>: a mock cloud holds the folder of its state, <board root>/var/
# mock-cloud, locked for as long as it serves the root (vnq_mock_cloud), and the run of a cloud
# edition starts its own: a root whose mock is up (one started alone, for ./vq cloud) is refused,
# with status 2, before anything on it changes, naming that mock and how to end it. Two mocks
# would share that folder, and the run's would write over the other's cloud.param. The lock is
# looked at, never taken (lock_held): a mock that starts meanwhile finds it free.
need_no_mock_cloud() {
  local state="$VNQ_ROOT/var/mock-cloud" holders
  [ -d "$state" ] || return 0
  own_output holders lock_holders_if_held "$state" || return 0
  local mocks="" pids="" mpid group name
  while read -r mpid group name; do
    [ -n "$mpid" ] || continue
    mocks="$mocks${mocks:+, }$name, pid $mpid"
    pids="$pids $mpid"
  done <<<"$holders"
  refuse 2 "a mock cloud already serves board root $VNQ_ROOT (${mocks:-its pid unknown to vq}); end it (${pids:+kill$pids, or }Ctrl-C or kill %<job> in the shell that started it), then start ./vq run $1 again"
}

# lock_holders_if_held <folder>: the holders of the folder's lock (lock_holders), status 1 where
# no lock is held on it.
lock_holders_if_held() {
  lock_held "$1" || return 1
  lock_holders "$1" || true
}

# The mock cloud services beside the terminal of the cloud or the Merid edition; it writes a
# fresh cloud.param and merid.param, which the terminal reads once at start, so vq waits for the
# edition's one.
start_mock_cloud() {  # start_mock_cloud cloud.param | merid.param
  local param="$VNQ_ROOT/VnQo/var/$1"
  rm -f "$VNQ_ROOT/VnQo/var/cloud.param" "$VNQ_ROOT/VnQo/var/merid.param"
  local log="$VNQ_ROOT/var/log/mock-cloud.out" logged
  unlink_links "$log"
  own_output logged size_of "$log"
  start_own run_programs --as "the mock cloud" --log "$log" "$build/sim/cloud/vnq_mock_cloud" --root "$VNQ_ROOT"
  await_program "$started" "wrote $param" "$logged" test -s "$param"
  local address
  own_output address board_read --first-line "$param" || exit 1
  say_out "mock cloud $address (state: $VNQ_ROOT/var/mock-cloud)"
}

# The display stand-in (sim/display) in place of the display server, while that is not built
# or when VNQ_DISPLAY=stand-in. Its screen updates go to <board root>/var/log/screen-protocol.log
# (raw) and screen-protocol.txt (decoded).
start_display_stand_in() {
  local log="$VNQ_ROOT/var/log/sim-display.log" control="$VNQ_ROOT/tmp/vistrel-stand-in.ctl" logged
  unlink_links "$log"
  own_output logged size_of "$log"
  start_own run_programs --as "the display stand-in" --log "$log" "$build/sim/display/vnq_sim_display"
  # It listens on its control socket once it listens on the screen socket.
  await_program "$started" "listened on $control" "$logged" own_listens "$started" "$control"
}

# The simulated Wi-Fi adapter comes and goes with its power line, GPIO 33, while the run lives:
# written 0, the wireless link and its level go with it (sim/wifi-hotplug.sh, which also ends
# by itself once vq has ended). What it says (a power line it cannot read) is the run's to show.
start_wifi_hotplug() {
  start_own run_programs --as "the Wi-Fi watch" "$here/sim/wifi-hotplug.sh" "$VNQ_ROOT" "$run_self"
}
