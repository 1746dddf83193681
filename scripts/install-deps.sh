#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the simulated board need.
# Safe to run repeatedly: it only calls apt-get when something is missing.
set -euo pipefail

here=${0%/*}
[[ $0 == */* ]] || here=.

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache lld
  qtbase5-dev libqt5sql5-sqlite
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libsqlite3-dev sqlite3
  libfreetype-dev libts-dev libstb-dev fonts-ipafont-gothic
  libssl-dev
  nlohmann-json3-dev
  libcairo2-dev
)
# The reader's USB library is also built for the board's i386 processor; an amd64 host
# compiles it with the 32-bit multilib (elsewhere that build is skipped and its test says so).
if [ "$(dpkg --print-architecture)" = amd64 ]; then
  PACKAGES+=(gcc-multilib)
fi

# Every ./vq run and ./vq test (and the tests that start ./vq run, some hundred in a test pass)
# comes through here. Once every package was found installed, the list is kept in build/ of the
# checkout, and a later run that finds dpkg's record of the installed packages unchanged since
# (older than that file) and the same list in it asks dpkg nothing more: the one program it starts
# is dpkg --print-architecture above, which tells the list.
dpkg_status=/var/lib/dpkg/status
found_file=$here/../build/.packages-found
if [ -f "$found_file" ] && [ "$dpkg_status" -ot "$found_file" ] && read -r found <"$found_file" 2>/dev/null &&
  [ "$found" = "${PACKAGES[*]}" ]; then
  exit 0
fi
# Written before the query, and kept only where dpkg's record is older still: a package removed
# while the query ran is looked for again next time.
if mkdir -p "${found_file%/*}" 2>/dev/null && printf '%s\n' "${PACKAGES[*]}" >"$found_file.$$" 2>/dev/null; then
  found_next=$found_file.$$
else
  found_next=""
fi
trap '[ -z "$found_next" ] || rm -f -- "$found_next"' EXIT

# One query for all of them, which starts no further program for each package.
declare -A installed=()
while read -r p; do installed[$p]=1; done < <(
  dpkg-query -W -f='${Package} ${Status}\n' "${PACKAGES[@]}" 2>/dev/null |
    awk '$NF == "installed" && $(NF-1) == "ok" { sub(/:.*/, "", $1); print $1 }' || true)
missing=()
for p in "${PACKAGES[@]}"; do
  if [ -z "${installed[$p]:-}" ]; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "install-deps: installing ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
elif [ -n "$found_next" ] && [ "$dpkg_status" -ot "$found_next" ]; then
  mv -f -- "$found_next" "$found_file" && found_next=""
fi
