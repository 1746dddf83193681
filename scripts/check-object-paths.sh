#!/usr/bin/env bash
# check-object-paths.sh [--debug-information-only] <build tree> <checkout> <readelf>
#                       [<object file name allowed>...]
#
# Fails when an object file of the build tree names a folder of a checkout by its absolute path:
#  - in its debug information's file and folder names, an absolute path that ends in a file or
#    folder of this checkout: this clone's, or another's in an object the compiler cache served;
#  - this checkout's or this build tree's absolute path anywhere else in the object (the tail of a
#    relative path, as "../../<checkout>" from a build tree far from it, is none), unless
#    --debug-information-only (the sanitizers' source locations name the files as the unity
#    batches include them, by absolute path, and the compiler maps no prefix of theirs).
# Objects that name their sources relative to the build tree are the same in every clone, and a
# debugger started in the build tree finds the sources of all of them. The object file names
# given after <readelf> (such as treedefaults.cpp.o) may name the checkout on purpose.
set -eu
everywhere=yes
if [ "$1" = --debug-information-only ]; then
  everywhere=no
  shift
fi
build=$(cd "$1" && pwd)
checkout=$(cd "$2" && pwd)
readelf=$3
shift 3

# The check's own folder, private to it (sim/own-processes.sh), which goes with it however it ends.
here=${0%/*}
[[ $0 == */* ]] || here=.
. "$here/../sim/own-processes.sh"
work=""
end_check() {
  if [ -n "$work" ]; then rm -rf -- "$work"; fi
}
own_at_exit end_check
if ! own_private_folder work check-object-paths; then
  echo "no temporary folder can be made in TMPDIR, /dev/shm or /tmp" >&2
  exit 1
fi
objects=$work/objects
# The objects the build makes now, as its compile commands name them (an object that an older
# configuration left behind is no part of it; a precompiled header is the compiler's state, with
# the paths it read, and no object).
cd "$build"
awk '/^ *"directory": "/ { directory = $0; sub(/^ *"directory": "/, "", directory); sub(/",?$/, "", directory) }
     /^ *"command": "/ && match($0, / -o [^ ]+\.o /) {
       object = substr($0, RSTART + 4, RLENGTH - 5)
       print (object ~ /^\// ? object : directory "/" object)
     }' compile_commands.json | sed "s|^$build/||" | while read -r object; do
  allowed=no
  for name in "$@"; do
    [ "${object##*/}" = "$name" ] && allowed=yes
  done
  [ $allowed = yes ] || [ ! -f "$object" ] || printf '%s\n' "$object"
done >"$objects"
if [ ! -s "$objects" ]; then
  echo "no object files in $build (compile_commands.json names them): build the tree first" >&2
  exit 1
fi

# The checkout's files and folders relative to it; then every object's line tables (their
# strings, DWARF 5 as GCC 11 and later write it) and its units' names and folders. An absolute
# path names a checkout when one of its tails is among the former. A unit the assembler made
# is left out: it holds only the sanitizers' constructor of a source without other code, and its
# folder is the one the assembler ran in (the compiler passes it no prefix map).
status=0
find "$checkout" -name .git -prune -o -print | sed "s|^$checkout/||" >"$work/tree"
tr '\n' '\0' <"$objects" |
  xargs -0 "$readelf" -W -p .debug_line_str --debug-dump=info --dwarf-depth=1 2>/dev/null |
  awk -v tree="$work/tree" '
    function names(path,   tail) {
      tail = path
      while (sub(/^\/+[^\/]*/, "", tail) && tail != "")
        if (substr(tail, 2) in inTree)
          return 1
      return 0
    }
    function check(path) {
      if (names(path))
        print "  " object ": " path
    }
    function endUnit(   i) {
      if (producer !~ /^GNU AS /)
        for (i = 1; i <= paths; ++i)
          check(unitPaths[i])
      paths = 0
      producer = ""
    }
    BEGIN { while ((getline line < tree) > 0) inTree[line] = 1 }
    /^File: / { endUnit(); object = substr($0, 7); next }
    /DW_TAG_compile_unit/ { endUnit(); next }
    /^ *\[ *[0-9a-f]+\]  \// { sub(/^ *\[ *[0-9a-f]+\]  /, ""); check($0); next }
    /DW_AT_(name|comp_dir) *:/ { sub(/^[^:]*: (\([^)]*\) )*(\(offset: [0-9a-fx]+\): )?/, ""); unitPaths[++paths] = $0; next }
    /DW_AT_producer *:/ { sub(/^.*\): /, ""); producer = $0; next }
    END { endUnit() }' >"$work/named"
if [ -s "$work/named" ]; then
  echo "objects in $build whose debug information names a checkout's folder by an absolute path:" >&2
  sort -u "$work/named" >&2
  status=1
fi

# A path counts where it stands as an absolute path, not as the tail of a relative one: from a
# build tree that shares no folder with the checkout but the root (/tmp/y for /home/x), the
# checkout is "../../home/x".
absolute() {
  printf '(?<![.][.])\\Q%s\\E' "$1"
}
if [ $everywhere = yes ]; then
  named=$(tr '\n' '\0' <"$objects" |
    LC_ALL=C xargs -0 grep -laP -e "$(absolute "$checkout")|$(absolute "$build")" || true)
  if [ -n "$named" ]; then
    echo "objects in $build that name $checkout or $build:" >&2
    printf '  %s\n' $named >&2
    status=1
  fi
fi
exit $status
