# Sourced by vq (and the files it sources) and by sim/make-board-root.sh: the one way their
# messages on standard error are said, and the one way they refuse. The caller sets says to
# the command whose messages they are ("vq set", "vq" before a command is known,
# "make-board-root"); every message begins with it. tests/vq/vq_words_test.cpp scans these
# scripts for a message or a refusal that goes around say and refuse.

# say <text>: one line on standard error, "<says>: <text>": on descriptor says_to where the caller
# keeps its standard error there while bash's own lines go to no one (the end of a run).
say() {
  printf '%s: %s\n' "$says" "$1" >&"${says_to:-2}"
}

# refuse <status> <what is wrong> [usage]: the command's refusal: what is wrong, naming the
# word or the file that is, then the command's usage where one is given ("usage: <usage>"), and
# the end of the command with that status (2 for a word it does not take, 1 for anything else).
refuse() {
  # A signal noted before (a command that it ended failed, which led here) ends the command its
  # own way instead, where the command takes signals (own_trap, sim/own-processes.sh).
  if command -v own_take_signal >/dev/null 2>&1; then own_take_signal; fi
  say "$2"
  if [ -n "${3:-}" ]; then print_usage "$3" >&"${says_to:-2}"; fi
  exit "$1"
}

# print_usage <usage>: the usage line, "usage: <usage>", on standard output (refuse's on
# standard error).
print_usage() {
  printf 'usage: %s\n' "$1"
}

# quoted <word>: the word as a message names it, in single quotes ('bogus'); one that holds a
# quote, a line break or another control character as bash quotes it ($'_BG_1\nextra'), so
# that the message stays one line. Other characters as they are, whatever the locale.
quoted() {
  if [[ $1 == *[[:cntrl:]\']* ]]; then
    printf '%s' "${1@Q}"
  else
    printf "'%s'" "$1"
  fi
}

# relabel <name>: the lines a program of the build says on standard error (standard input
# here), each said as the command's (say), without the program's own name where it begins with
# it ("vnq_fbshot: no display server ..." is "vq shot: no display server ...").
relabel() {
  local line
  while IFS= read -r line || [ -n "$line" ]; do
    say "${line#"$1: "}"
  done
}

# relabel_output <name>: what a program of the build prints on standard output (standard input
# here) as it is, but for the lines that begin with the program's name, which begin with the
# command's in its place ("vnq_fbshot: wrote ..." is "vq shot: wrote ...").
relabel_output() {
  local line
  while IFS= read -r line || [ -n "$line" ]; do
    case $line in "$1: "*) line="$says: ${line#"$1: "}" ;; esac
    printf '%s\n' "$line"
  done
}
