#!/usr/bin/env bash
# A sysop's maintenance run on a copy of the sample board: USERFIX, MARKSEED,
# NAMEDEX, DELVE and TALLOW in the order they are run after an upgrade, then
# cbtcheck --data on the four indexes against the files they index. After
# each step it lists the files the program wrote, changed or removed, with
# their sizes.
#
#   scripts/walkthrough.sh [DIR]
#
# DIR (default: a fresh temporary directory) receives the copy and is kept.
# In the source tree (scripts/walkthrough.sh), BUILD_DIR (default build) is
# the build directory the programs come from; they are built there first.
# Installed (/usr/share/doc/wrenutil/examples/walkthrough.sh, run with bash),
# it runs the installed programs on the sample board beside it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
board=${1:-$(mktemp -d "${TMPDIR:-/tmp}/wren-walk-XXXXXX")}
mkdir -p "$board"
if [ -n "$(ls -A "$board")" ]; then
  echo "walkthrough: $board is not empty" >&2
  exit 2
fi
if [ -f "$here/deps.sh" ] && [ -f "$here/../CMakeLists.txt" ]; then
  cd "$here/.."
  source scripts/deps.sh
  need_build_tools
  src=$PWD
  build=${BUILD_DIR:-build}
  case $build in /*) ;; *) build=$src/$build ;; esac

  # A new build directory leaves the tests out (no GoogleTest needed); an
  # existing one keeps its setting.
  testing=()
  [ -f "$build/CMakeCache.txt" ] || testing=(-DBUILD_TESTING=OFF)
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${testing[@]}" >/dev/null
  cmake --build "$build" -j"$(nproc)" --target tallow namedex delve userfix markseed cbtcheck wrendump wrencheck make_board >/dev/null
  bin=$build/bin
  if [ -e examples/board/BBS.PRM ]; then
    cp -R examples/board/. "$board"
  else
    "$bin/make_board" "$board"  # the bundled copy is not generated yet
  fi
else
  tallow=$(command -v tallow) || { echo "walkthrough: tallow is not installed" >&2; exit 2; }
  bin=$(dirname "$tallow")
  cp -R "$here/board/." "$board"
  chmod -R u+w "$board"
fi
rm -f "$board/.keep"

# Drive C: is the board root; WREN names its parameter file for DELVE.
export WREN_DRIVE_C=$board WREN='C:\BBS'
# Reproducible stamps and identifiers.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-1700000000} TZ=${TZ:-UTC}

# path size checksum, one line per file under the board.
snapshot() { (cd "$board" && find . -type f -printf '%P\n' | sort | while read -r f; do
  printf '%s %s %s\n' "$f" "$(stat -c %s "$f")" "$(md5sum <"$f" | cut -c1-32)"; done); }

# Lists what changed between two snapshots.
changes() {
  join -a1 -a2 -e- -o 0,1.2,1.3,2.2,2.3 <(echo "$1") <(echo "$2") |
    while read -r f old_size old_sum new_size new_sum; do
      if [ "$old_sum" = - ]; then
        printf '    new      %-28s %7s bytes\n' "$f" "$new_size"
      elif [ "$new_sum" = - ]; then
        printf '    removed  %-28s\n' "$f"
      elif [ "$old_sum" != "$new_sum" ]; then
        printf '    changed  %-28s %7s bytes (was %s)\n' "$f" "$new_size" "$old_size"
      fi
    done
}

# step "what it does" dir "command line": runs the command line (programs by
# name, from $bin) in that directory of the board, shows the last lines it
# printed, its exit status and what it changed.
step() {
  local what=$1 dir=$2 line=$3 before after status=0 out
  echo
  echo "== $what"
  echo "   \$ cd $dir && $line"
  before=$(snapshot)
  out=$(cd "$board/$dir" && PATH=$bin:$PATH eval "$line" 2>&1) || status=$?
  printf '%s\n' "$out" | tr '\r' '\n' | grep -v '^ *$' | tail -n 4 | sed 's/^/    | /'
  echo "   exit status $status"
  after=$(snapshot)
  changes "$before" "$after"
}

echo "Sample board copied to $board (drive C:)"

# A board in use has a directory for every message area; the sample board's
# are empty, so git does not keep them: make them from the PATH lines of the
# message areas.
(cd "$board" && "$bin/tallow" -NOM BBS 2>/dev/null </dev/null |
  sed -n '/^MESSAGE AREAS/,/^END MESSAGE SECTION/s/^\tPATH\tC:\\//p' | tr '\\' / | xargs -r mkdir -p) || true

step "USERFIX converts USER.DAT to the current record form (stamps, identifiers, scrambled passwords)" \
  SYS 'userfix'
step "MARKSEED writes LREAD.DAT in every message area and renews the users' identifiers in USER.DAT" \
  . "markseed 'C:\\SYS\\USER.DAT' 'C:\\SYS\\SysMsg.Dat'"
step "NAMEDEX rebuilds the user-name index user.ndx" \
  SYS 'namedex USER.DAT'
step "DELVE regenerates FILES.BBS in every file area, keeping the old list as FILES.BAK" \
  . 'delve'
step "TALLOW writes the configuration as control text; only BBS.CTL is new" \
  . 'tallow BBS > BBS.CTL'
step "TALLOW converts the version-17 parameter file of the board before the upgrade" \
  . 'tallow OLD > OLD.CTL'

echo
echo "== cbtcheck --data: each index of the board against the file it indexes"
for pair in USER.DAT:user.ndx SysFile.Dat:NUMBER.FDX SysFile.Dat:NAME.FDX SysMsg.Dat:NAME.MDX; do
  status=0
  echo "   \$ cd SYS && cbtcheck --data ${pair%%:*} ${pair#*:}"
  out=$(cd "$board/SYS" && "$bin/cbtcheck" --data "${pair%%:*}" "${pair#*:}") || status=$?
  printf '%s\n' "$out" | grep -E ': (in step|out of step|not checked|block )' | sed 's/^/    | /'
  echo "   exit status $status"
done

echo
echo "== wrencheck: the whole board in one read-only run"
echo "   \$ wrencheck BBS"
status=0
out=$(cd "$board" && "$bin/wrencheck" BBS) || status=$?
printf '%s\n' "$out" | tail -n 1 | sed 's/^/    | /'
echo "   exit status $status"
echo
echo "The board copy stays in $board"
