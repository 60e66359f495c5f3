#!/usr/bin/env bash
# Runs one whole-game script test: NAME.zvs, or NAME.part1.zvs, NAME.part2.zvs ...
# in order, all on one fresh data directory (so a later part sees what an
# earlier one saved).
set -u
bin=$1; dir=$2; name=$3; data_root=$4
data="$data_root/$name"
rm -rf "$data"; mkdir -p "$data"
parts=$(ls "$dir/$name".zvs "$dir/$name".part*.zvs 2>/dev/null | sort -V)
[ -n "$parts" ] || { echo "no script named $name"; exit 1; }
for f in $parts; do
  echo "== $f"
  "$bin" --headless --data-dir "$data" --script "$f" || exit $?
done
