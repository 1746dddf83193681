#!/usr/bin/env bash
# build-tree.sh [--quiet] [--name <name>] [--log <file name>] <dir> <target | all> [cmake options...]
# Configures the build tree <dir> of this checkout when it is not yet configured, or not with
# every option given, then builds the target in it with VNQ_JOBS jobs (the number of cores by
# default). Without options a configured tree is built as it was configured. --quiet keeps the
# build's own lines for a failure; a failure is said in a line that begins with <name> ("vq" by
# default). --log sends every line, its own too, to that file of the tree, made anew, and nowhere
# else: the build's [n/N] count there tells how far it has come. vq builds its trees through it.
set -euo pipefail

here=${0%/*}
[[ $0 == */* ]] || here=.
here=$(cd "$here/.." && pwd -P)
# own_output, through which a quiet build's lines are kept: a private file that no name leads to,
# and where no place can take one, a command substitution.
. "$here/sim/own-processes.sh"
jobs=${VNQ_JOBS:-$(nproc 2>/dev/null || echo 2)}
quiet="" says=vq log_name=""
usage="usage: build-tree.sh [--quiet] [--name <name>] [--log <file name>] <dir> <target | all> [cmake options...]"
if [ "${1:-}" = --quiet ]; then quiet=1; shift; fi
if [ "${1:-}" = --name ]; then says=${2:?$usage}; shift 2; fi
if [ "${1:-}" = --log ]; then log_name=${2:?$usage}; shift 2; fi
dir=${1:?$usage}
target=${2:?$usage}
shift 2

# ccache, when present, lets every clone and work tree of the repository share compiled objects:
# with the checkout as base directory it sees every clone's paths the same. Objects that use the
# precompiled headers are cached only when ccache overlooks the headers' macros and time macros
# and the times of files that a fresh clone or build has just written.
generator=()
if command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$here}
  export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
  generator+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

configure_failed() {
  echo "$says: configuring $dir failed (cmake's lines above say why)" >&2
  exit 1
}

# cache_holds <CMakeCache.txt> [-DNAME=VALUE...]: whether the tree was configured with every
# option given. Then the configure step is left to the build, which runs it again when a
# CMakeLists.txt changed or a source was added; the tests' ./vq runs save seconds each.
cache_holds() {
  local cache=$1 option name value
  shift
  for option in "$@"; do
    case $option in -D*=*) ;; *) return 1 ;; esac
    name=${option#-D}; value=${name#*=}; name=${name%%=*}
    grep -qxF -e "$name:BOOL=$value" -e "$name:STRING=$value" -e "$name:UNINITIALIZED=$value" "$cache" || return 1
  done
}

[ -d "$dir" ] || mkdir -p "$dir"
if [ -n "$log_name" ]; then exec >"$dir/$log_name" 2>&1; fi
# No other vq command configures or builds the tree meanwhile: two cmake runs on one tree at
# once (./vq run in one terminal, ./vq shot in another, or the tests that run vq) can break
# each other's build. The lock goes with this script.
exec 9>"$dir/.vq-build.lock"
flock 9
if [ ! -f "$dir/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$dir" "${generator[@]}" "$@" || configure_failed
elif ! { [ -f "$dir/build.ninja" ] || [ -f "$dir/Makefile" ]; } || ! cache_holds "$dir/CMakeCache.txt" "$@"; then
  cmake -S "$here" -B "$dir" "$@" >/dev/null || configure_failed
fi
# Ninja straight away where the tree is Ninja's: each ./vq run builds its target, most often in a
# tree built already, and cmake --build would only start ninja. It runs in the tree, as -C would
# add a line of its own.
if [ -f "$dir/build.ninja" ]; then
  build=(ninja -j "$jobs" "$target")
  cd "$dir"
else
  build=(cmake --build "$dir" -j "$jobs" --target "$target")
fi
status=0
if [ -n "$quiet" ]; then
  own_output lines own_both_outputs "${build[@]}" && exit 0
  printf '%s\n' "$lines" >&2
else
  "${build[@]}" || status=$?
  [ "$status" -ne 0 ] || exit 0
fi
# A build ended by SIGPIPE (status 141) has failed at nothing but its output, which closed: the
# reader of a pipe it went to has ended, as `./vq run | head -1`'s does after one line.
if [ "$status" -eq 141 ]; then
  echo "$says: building $target in $dir stopped: its output closed" >&2
  exit 1
fi
echo "$says: building $target in $dir failed (the build's lines above say what failed and why)" >&2
exit 1
