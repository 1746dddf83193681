# Sourced by every script that waits on or signals a process, takes a signal, reads a command's
# output, makes a temporary file or does something as it ends, and only through this file: vq,
# sim/make-board-root.sh, sim/wifi-hotplug.sh, scripts/build-tree.sh, scripts/check-object-paths.sh,
# scripts/early-signal-probe.sh, scripts/soak-stamping.sh and scripts/test-tree.sh. VqScript.ScriptsWaitAndSignalOnlyThroughOwnProcesses holds them to it, and
# ScriptFiles.TheHeaderOfOwnProcessesNamesEveryScriptThatSourcesIt holds this list to them.
# Bash collects a child as soon as it ends, whatever the script is doing, and the kernel gives its
# number to the next process that starts: a pid alone may name a stranger by the time the script
# signals it. So a process is known by its pid and the moment it started (clock ticks since boot,
# field 22 of /proc/<pid>/stat), "<pid>:<start>", noted as it was started (own_note), here an own
# process: a process of that pid and that start is that process, and no other. Every look, signal
# and wait proves that first. Bash, for its part, may miss the end of a child: a signal whose trap
# interrupts `wait` the moment that child's end comes in leaves bash counting it as running, and a
# `wait` for it would then block until some other child ends, for good while that child lives on. So
# a script waits only on a process that is there, or whose end bash has recorded. Sourced once: a
# file that sources it again finds it there.
if [ -n "${own_processes_sourced:-}" ]; then return 0; fi
own_processes_sourced=1

# own_stat <pid>: sets own_fields to the fields of that process's /proc/<pid>/stat after its
# command's name (which may hold spaces and parentheses): own_fields[0] is its state (field 3),
# [1] its parent, [2] its process group, [19] its start (field 22). Status 1 when it is not there.
own_stat() {
  local stat
  read -r stat 2>/dev/null <"/proc/$1/stat" || return 1
  read -r -a own_fields <<<"${stat##*) }"
}

# own_note <variable> <pid>: sets the variable to the own process of that pid, a child this
# shell has just started ($!): its parent must be this shell, so that no other process has taken
# the number since. One that has ended and been collected already is noted without a start
# ("<pid>:"): nothing is ever signalled or waited on through it but bash's record of its end.
own_note() {
  local -n own_noted=$1
  own_noted="$2:"
  own_stat "$2" || return 0
  if [ "${own_fields[1]}" = "$BASHPID" ]; then own_noted="$2:${own_fields[19]}"; fi
}

# own_look <own>: whether that process is there (one that has ended but is not collected yet
# too); sets own_state to its state (R, S, Z for an ended one, ...) and own_group to its
# process group.
own_look() {
  [[ $1 == *:* ]] && own_stat "${1%%:*}" || return 1
  [ "${own_fields[19]:-}" = "${1#*:}" ] || return 1
  own_state=${own_fields[0]} own_group=${own_fields[2]}
}

# own_running <own>: whether that process is there and has not ended.
own_running() {
  own_look "$1" && [[ $own_state != [ZX] ]]
}

# own_signal <signal> <own>...: sends the signal to each of those processes that has not ended.
own_signal() {
  local signal=$1 own
  shift
  for own; do
    if own_running "$own"; then kill -s "$signal" "${own%%:*}" 2>/dev/null || true; fi
  done
}

# own_signal_group <signal> <own>: sends the signal to the process group that process leads,
# while the process is there: as long as it is not collected, no other process can take its
# number, nor the group's.
own_signal_group() {
  if own_look "$2" && [ "$own_group" = "${2%%:*}" ]; then
    kill -s "$1" -- "-${2%%:*}" 2>/dev/null || true
  fi
}

# own_signal_marked <signal> <entry> <pid>...: sends the signal to each of those processes whose
# environment holds the entry (NAME=value) as it is signalled: the mark that every process
# started with it, and only those, inherit.
own_signal_marked() {
  local signal=$1 entry=$2 pid environment
  shift 2
  for pid; do
    mapfile -d '' -t environment 2>/dev/null <"/proc/$pid/environ" || continue
    for environment in "${environment[@]}"; do
      if [ "$environment" = "$entry" ]; then
        kill -s "$signal" "$pid" 2>/dev/null || true
        break
      fi
    done
  done
}

# own_await <seconds> <own>...: returns once none of those processes runs any more (ended ones
# are not collected), or with status 1 once the seconds (whole ones) have passed. It naps between
# its looks (own_nap), where it takes a signal noted meanwhile.
own_await() {
  local seconds=$1 own start=${EPOCHREALTIME/[.,]/}
  shift
  while :; do
    for own; do
      if own_running "$own"; then break; fi
      own=""
    done
    [ -n "$own" ] || return 0
    [ $((${EPOCHREALTIME/[.,]/} - start)) -lt $((seconds * 1000000)) ] || return 1
    own_nap 0.1
  done
}

# own_wait <own>: waits for that child of this shell to end, collects it, and returns its status
# as wait does. A child that bash has collected already gives the status bash recorded; one
# whose end bash missed (it counts it as running, but the process is gone) is not waited on
# (status 127, as for a process that is no child). A signal noted meanwhile (own_trap) is taken
# at once: it interrupts bash's wait, and the wait goes on after its command where that returns.
# Bash's line of a child that a signal ended (`./vq: line 475: 1234 Killed ...`), which it says as
# it collects it, is said to no one.
own_wait() {
  local pid=${1%%:*} status running ended=""
  while :; do
    status=0
    {
      if ! own_look "$1"; then
        own_output running jobs -rp
        if [[ $'\n'$running$'\n' == *$'\n'$pid$'\n'* ]]; then return 127; fi
      fi
      wait "$pid" || status=$?
    } 2>/dev/null
    own_take_signal
    [ "$status" -gt 128 ] || return "$status"
    # A status past 128 is the child's own (a signal ended it, or it exited so: `exit 145`), or
    # that of a wait a trap interrupted (128 + 17 where another child's end did, SIGCHLD, whatever
    # became of this one). While the child is there it runs on, or waits to be collected: the wait
    # goes on. Once bash has collected it, a wait gives the status bash recorded at once, the same
    # each time: two alike are the child's.
    if own_look "$1"; then
      ended=""
    elif [ "$ended" = "$status" ]; then
      return "$status"
    else
      ended=$status
    fi
  done
}

# own_beside <variable> <command> [arguments...]: runs the command (a shell function too, in a
# subshell) beside this shell, which waits for it (own_wait) and so takes a signal noted meanwhile
# (own_trap) at once, not only once the command has ended; returns the command's status. While it
# runs, the variable holds the process (own_note) for the signal's function to end it; a signal
# that comes as it starts waits until it is noted. The command keeps this shell's standard input
# and the default actions of SIGINT and SIGQUIT, which a shell without job control takes from what
# it runs in the background, but none of this shell's own descriptors.
own_beside() {
  local own_beside_into=$1 status=0
  shift
  own_hold_signals
  (trap - INT QUIT; own_close_descriptors; "$@") <&0 &
  own_note "$own_beside_into" $!
  own_release_signals
  own_wait "${!own_beside_into}" || status=$?
  printf -v "$own_beside_into" '%s' ""
  return "$status"
}

# own_end <own>...: ends those processes with SIGTERM, and with SIGKILL those still running 5 s
# later; collects them as they end, and leaves one that SIGKILL has not ended 3 s later (one in
# uninterruptible sleep) as it is, uncollected, rather than wait for it without end. Bash's line of
# one that SIGKILL ended, which it says at the next command once it has collected it, is said to
# no one.
own_end() {
  local own
  own_signal TERM "$@"
  if ! own_await 5 "$@"; then
    own_signal KILL "$@"
    own_await 3 "$@" || true
  fi
  for own; do
    if ! own_running "$own"; then own_wait "$own" || true; fi
  done 2>/dev/null
}

# own_output <variable> <command> [arguments...]: runs the command (a shell function too, in a
# subshell; a builtin such as jobs in this shell, which alone knows its jobs) and sets the
# variable to its standard output as $(...) would, without the line breaks at its end; returns
# the command's status, once it has taken a signal noted meanwhile (own_take_signal). Bash waits
# for it as for any command it runs: it loses a SIGINT that comes while it waits for a command
# substitution's process, unless that process died of it too. The output goes through a private
# file of this shell's own that no name leads to (own_output_file), opened afresh for each
# command; where no place can take one, through a command substitution after all. A subshell,
# the command's own among them, makes its own file: one command's output never writes over the
# file its caller reads from. The command holds none of the shell's own descriptors. Bash's line
# of a child of this shell that a signal ended, which it says as it collects it during the
# command, is said to no one; the command's own lines go to standard error as they are.
own_output_fd="" own_output_owner=""
own_output() {
  local -n own_output_into=$1
  local status=0 own_output_err
  shift
  [ "$own_output_owner" = "$BASHPID" ] || own_output_file
  if [ "$own_output_fd" = none ]; then
    jobs >/dev/null 2>&1
    own_output_into=$("$@") || status=$?
  else
    case $1 in
      jobs) "$@" >"/proc/self/fd/$own_output_fd" || status=$? ;;
      *)
        { (own_close_descriptors; exec 2>&"$own_output_err" {own_output_err}>&-; "$@") >"/proc/self/fd/$own_output_fd"; } {own_output_err}>&2 2>/dev/null || status=$?
        exec {own_output_err}>&- ;;
    esac
    own_output_into=""
    IFS= read -r -d '' own_output_into <"/proc/self/fd/$own_output_fd" || true
    own_output_into=${own_output_into%"${own_output_into##*[!$'\n']}"}
  fi
  own_take_signal
  return "$status"
}

# own_both_outputs <command> [arguments...]: runs the command with its lines on standard error on
# its standard output too, for own_output to read them all.
own_both_outputs() {
  "$@" 2>&1
}

# own_output_file: makes own_output's file for this shell (BASHPID) in a private folder of its own
# (own_private_folder), where nothing stands at its name, by an open that makes it new (noclobber:
# O_EXCL), and removes the file's name and the folder at once: only the shell's descriptor leads to
# it. It opens it in place of the one a parent shell's was, and checks that it takes a command's
# output (a place that is full is passed over); own_output_fd is "none" where no place can. A
# signal that comes from the folder's making to its removal waits until both are gone
# (own_hold_signals): Ctrl-C, which reaches every process of the terminal's foreground, cannot
# leave them behind, and no signal is lost.
printf -v own_output_probe '%16384s' ''
own_output_file() {
  local place folder noclobber=""
  if [[ $own_output_fd == [0-9]* ]]; then exec {own_output_fd}>&-; fi
  own_output_fd=none own_output_owner=$BASHPID
  if [[ $- == *C* ]]; then noclobber=1; fi
  own_hold_signals
  own_temporary_places
  for place in "${own_places[@]}"; do
    own_private_folder folder vq-output "$place" || continue
    # Nothing stands at the name in a folder of its own; noclobber then opens with O_EXCL.
    if [ ! -e "$folder/output" ] && [ ! -L "$folder/output" ]; then
      set -C
      if exec {own_output_fd}>"$folder/output"; then :; else own_output_fd=none; fi 2>/dev/null
      [ -n "$noclobber" ] || set +C
    fi
    own_remove_private "$folder" "$folder/output"
    [ "$own_output_fd" != none ] || continue
    # The probe stands in for what a command writes; the next command's output replaces it.
    if printf '%s' "$own_output_probe" >&"$own_output_fd"; then break; fi 2>/dev/null
    exec {own_output_fd}>&-
    own_output_fd=none
  done
  own_release_signals
}

# own_temporary_places: sets own_places to where a script makes a temporary folder, in turn:
# TMPDIR where it names one by an absolute path, then /dev/shm and /tmp. A place that is not
# there, is no folder, cannot be written in or is full is passed over (own_private_folder,
# own_output_file).
own_temporary_places() {
  own_places=()
  if [[ ${TMPDIR:-} == /* ]]; then own_places+=("$TMPDIR"); fi
  own_places+=(/dev/shm /tmp)
}

# own_private_folder <variable> <name> [<place>...]: makes a temporary folder of this user's
# alone, of mode 0700, named <name>.<pid>.<random>, in the first of the places
# (own_temporary_places by default) that takes one, and sets the variable to its path; status 1,
# the variable empty, where none does. Its name is the shell's own before the folder is made: no
# answer of a program is read for it (a TMPDIR may hold a line break), and nothing is done in it
# before it is proven the folder made (a real folder, not a link, owned by this user): no one
# else can put anything in it. mkdir runs with SIGINT, SIGTERM and SIGHUP ignored, and a signal
# that comes meanwhile waits until the variable is set (own_hold_signals): whatever ends the
# script then finds the folder named.
own_private_folder() {
  local -n own_private_into=$1
  local name=$2 place at status tries
  shift 2
  if [ $# -eq 0 ]; then
    own_temporary_places
    set -- "${own_places[@]}"
  fi
  own_hold_signals
  own_private_into=""
  for place; do
    [[ $place == /* ]] || continue
    # A name taken already, or a mkdir that a signal ended before it ignored the signal (so before
    # it made anything), is tried again under another name.
    for tries in 1 2 3 4 5 6 7 8; do
      at=$place/$name.$BASHPID.${SRANDOM:-$RANDOM$RANDOM} status=0
      (trap '' INT TERM HUP; own_close_descriptors; exec mkdir -m 0700 -- "$at") 2>/dev/null || status=$?
      if [ "$status" -eq 0 ]; then
        if [ -d "$at" ] && [ ! -L "$at" ] && [ -O "$at" ]; then
          own_private_into=$at
          break 2
        fi
        continue 2
      fi
      if [ "$status" -le 128 ] && [ ! -e "$at" ] && [ ! -L "$at" ]; then break; fi
    done
  done
  own_release_signals
  [ -n "$own_private_into" ]
}

# own_remove_private <folder> [<file>...]: removes the files named, then the folder, a private
# folder own_private_folder made, where it is empty: nothing else. rm runs with SIGINT, SIGTERM
# and SIGHUP ignored, and again where a signal ended it before it ignored them.
own_remove_private() {
  local folder=$1 status tries
  shift
  for tries in 1 2 3 4 5 6 7 8; do
    status=0
    (trap '' INT TERM HUP; own_close_descriptors; exec rm -df -- "$@" "$folder") 2>/dev/null || status=$?
    [ "$status" -gt 128 ] || return 0
  done
}

# own_nap <seconds>: waits that long (a fraction too) without starting a process: the loops that
# look again several times a second would otherwise start a sleep each time, thousands in a test
# pass. It is a read, with a time-out, of a pipe of the shell's own (own_nap_pipe) that nothing
# writes to but a signal's note (own_trap), which ends it at once; the signal is taken as the nap
# ends (own_take_signal). Bash's line of a child that a signal ended during the nap (`line 475:
# 1234 Killed ...`) is said to no one, as own_wait's: after a read, bash would say it at whatever
# command came next.
own_nap_line=""
own_nap() {
  own_nap_pipe || true
  own_read_line own_nap_line "$1" "$own_nap_fd" || true
}

# own_nap_pipe: makes the pipe of this shell's naps where it has none of its own yet: a subshell
# (which takes no trap of its parent's) makes its own, in place of its parent's copy, whose notes
# and lines are the parent's. It is made by a process substitution that ends at once and holds no
# descriptor of the board root's lock (8). The shell that sources this file makes its own as it
# does, before it sets any trap: a trap that comes as a process substitution is parsed fails to
# parse.
own_nap_fd="" own_nap_owner=""
own_nap_pipe() {
  [ "$own_nap_owner" != "$BASHPID" ] || return 0
  if [ -n "$own_nap_fd" ]; then exec {own_nap_fd}>&-; fi
  own_nap_fd=""
  exec {own_nap_fd}<> <(exec 8<&-) && own_nap_owner=$BASHPID
}
# Where no /dev/fd stands (a bare namespace's /dev), the first nap tries again; own_output reads
# through a command substitution meanwhile.
own_nap_pipe 2>/dev/null || own_nap_fd=""

# own_read_line <variable> <seconds> <descriptor>: reads one line from the descriptor into the
# variable, waiting that long at most, with read's status; then takes a signal noted meanwhile
# (own_take_signal). Bash's line of a child that a signal ended, which it says as it runs a trap
# within the read once it has collected the child, is said to no one.
own_read_line() {
  local -n own_line=$1
  local status=0
  IFS= read -r -t "$2" -u "$3" own_line 2>/dev/null || status=$?
  jobs >/dev/null 2>&1
  own_take_signal
  return "$status"
}

# own_trap <function> <signal>...: the one way a script takes a signal. The trap only notes the
# signal (the first one, in own_signal_noted) and wakes the nap under way; the function runs, the
# signal's name its argument, where the script looks for a noted signal (own_take_signal): as
# each nap, timed read, wait and own_output ends, wherever the script asks, and as the script
# ends (own_exit), whatever ended it: a command that the signal ended failed, and set -e or a
# refusal followed. So a signal noted decides how the script ends. Bash runs a trap wherever its
# loop of commands stands, within a read or a function's call too, and a trap that ran the
# script's functions there has left bash's own records broken ("pop_var_context: head of
# shell_variables not a function context"); assignments, tests and a write to a pipe leave none.
# Nor does the script expand a command or process substitution while it takes signals so: bash
# parses one as it runs it, and a trap that comes meanwhile fails to parse ("unexpected EOF while
# looking for matching `)'"). The function runs once: a second signal is only noted. A script
# that ends a process as it takes the signal ignores further signals first (own_ignore).
own_signal_noted="" own_on_signal="" own_trap_shell="" own_signals_held="" own_trapped=()
own_trap() {
  local signal
  own_on_signal=$1 own_trap_shell=$BASHPID
  shift
  own_trapped=("$@")
  for signal; do
    trap "if [ -z \"\$own_signal_noted\" ]; then own_signal_noted=$signal; printf '\\n' >&\"\$own_nap_fd\" 2>/dev/null || :; fi" "$signal"
  done
  trap own_exit EXIT
}

# own_at_exit <function>: the function runs as the script ends (own_exit), whatever ends it, before
# a signal noted is taken: what the script must leave as it found, such as a card on the reader or
# a temporary folder. Each function given runs once, in the order given. The script's one trap on
# EXIT is own_exit, which this and own_trap set.
own_exit_functions=()
own_at_exit() {
  own_exit_functions+=("$1")
  trap own_exit EXIT
}

# own_exit: the end of a script that takes signals through own_trap (its trap on EXIT): the
# functions of own_at_exit run (own_exit_functions_run), and then a signal noted is taken, which
# ends the script by the signal (a failure that it caused then ends the script by the signal, not
# by the failure's status). Else the script ends with the status it ends with. The signals it
# takes get their default actions back first: one that comes after the last look ends it too.
own_exit() {
  own_exit_functions_run
  if [ -n "$own_on_signal" ] && [ "$BASHPID" = "$own_trap_shell" ] && [ ${#own_trapped[@]} -gt 0 ]; then
    trap - "${own_trapped[@]}"
  fi
  own_take_signal
}

# own_exit_functions_run: runs the functions of own_at_exit that have not run yet, each once, with
# signals held.
own_exit_functions_run() {
  local function held=$own_signals_held
  own_signals_held=$BASHPID:1
  while [ ${#own_exit_functions[@]} -gt 0 ]; do
    function=${own_exit_functions[0]}
    own_exit_functions=("${own_exit_functions[@]:1}")
    "$function" || true
  done
  own_signals_held=$held
}

# own_quiet_children: from now on bash's line of a child that a signal ended ("line 12: 1234
# Killed ..."), which bash says at whatever command or trap comes once it has collected it, is
# said to no one: the jobs builtin takes it as each child ends (a trap on SIGCHLD). For a script
# whose children may be killed while it runs on (the programs of a run). Such a trap would fail
# to parse where it comes as a command substitution is parsed, as any trap: the script expands
# none meanwhile, but for refusals that end it.
own_quiet_children() {
  trap '{ jobs; } >/dev/null 2>&1' CHLD
}

# own_take_signal: runs own_trap's function for the signal noted, once, unless signals are held
# (own_hold_signals) or this is not the shell that set the trap (a subshell, which inherits the
# note but not the trap). Bash's lines of children that a signal ended before are said to no one
# first.
own_take_signal() {
  [ -n "$own_signal_noted" ] && [ -n "$own_on_signal" ] || return 0
  [ "$BASHPID" = "$own_trap_shell" ] && [[ $own_signals_held != "$BASHPID":* ]] || return 0
  local command=$own_on_signal
  own_on_signal=""
  jobs >/dev/null 2>&1
  "$command" "$own_signal_noted"
}

# own_hold_signals, own_release_signals: between the two a signal waits, and is taken as they end,
# the outermost pair's where they are nested. In the shell that takes signals through own_trap it
# is noted as ever. Any other shell (a subshell, or a script that takes none) notes SIGINT, SIGTERM
# and SIGHUP meanwhile, those it does not ignore, and gives them back their default actions as the
# outermost pair ends; then it ends by the signal noted: nothing it makes in between, such as a
# temporary file, is left behind by the signal, nor is the signal lost. The hold is the shell's own
# (own_signals_held, "<shell>:<depth>"): a subshell holds none of its parent's.
own_noted_meanwhile="" own_ignored_meanwhile=""
own_hold_signals() {
  local depth=0 field mask signal
  if [[ $own_signals_held == "$BASHPID":* ]]; then depth=${own_signals_held#*:}; fi
  own_signals_held=$BASHPID:$((depth + 1))
  [ "$depth" -eq 0 ] && [ "$BASHPID" != "$own_trap_shell" ] || return 0
  own_noted_meanwhile="" own_ignored_meanwhile=0
  while read -r field mask; do
    if [ "$field" = SigIgn: ]; then own_ignored_meanwhile=$((16#$mask)); fi
  done </proc/$BASHPID/status
  for signal in INT:2 TERM:15 HUP:1; do
    if (((own_ignored_meanwhile >> (${signal#*:} - 1)) & 1)); then continue; fi
    trap "own_noted_meanwhile=\${own_noted_meanwhile:-${signal%:*}}" "${signal%:*}"
  done
}
own_release_signals() {
  local depth=0 signal noted
  if [[ $own_signals_held == "$BASHPID":* ]]; then depth=${own_signals_held#*:}; fi
  if [ "$depth" -gt 1 ]; then
    own_signals_held=$BASHPID:$((depth - 1))
    return 0
  fi
  own_signals_held=""
  if [ "$depth" -eq 1 ] && [ "$BASHPID" != "$own_trap_shell" ]; then
    for signal in INT:2 TERM:15 HUP:1; do
      if (((own_ignored_meanwhile >> (${signal#*:} - 1)) & 1)); then continue; fi
      trap - "${signal%:*}"
    done
    noted=$own_noted_meanwhile own_noted_meanwhile=""
    if [ -n "$noted" ]; then kill -s "$noted" "$BASHPID"; fi
  fi
  own_take_signal
}

# own_ignore <signal>...: from now on those signals are ignored, and one noted before is not taken:
# the script ends its processes itself (and expands command substitutions again: no trap on
# SIGCHLD either, own_quiet_children).
own_ignore() {
  trap '' "$@"
  trap - CHLD
  own_on_signal=""
}

# own_close_descriptors: closes this shell's own descriptors, own_output's file and the nap's pipe,
# before it runs a program in its place (exec): they are none of the program's.
own_close_descriptors() {
  if [[ $own_output_fd == [0-9]* ]]; then exec {own_output_fd}>&-; fi
  if [ -n "$own_nap_fd" ]; then exec {own_nap_fd}>&-; fi
  own_output_fd="" own_output_owner="" own_nap_fd="" own_nap_owner=""
}

# own_end_by <signal>: ends this shell by the signal, as its caller expects of a program the signal
# ended, once the functions of own_at_exit have run: bash runs no trap on EXIT as a signal whose
# trap it took back ends it.
own_end_by() {
  own_exit_functions_run
  trap - EXIT "$1"
  kill -s "$1" "$BASHPID"
  exit 1
}
