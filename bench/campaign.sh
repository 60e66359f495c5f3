#!/usr/bin/env bash
# The campaign bot on a fresh install, one run per seed: its summary line and
# the run's wall time, then the longest of them. Counted and timed here, not in
# a test: the runs share the machine with whatever else it does.
#
# usage: bench/campaign.sh [BINARY] [SEEDS...]      defaults: build/zarvenko 1 2 3
#   ADS (environment): online (default), offline or slow, passed as --ads
# Prints "seed S: <summary> (W s wall)" per seed; exits 1 when a run did not
# win all ten missions.
set -u
bin=$(realpath "${1:-build/zarvenko}")
shift || true
seeds=${*:-1 2 3}
ads=${ADS:-online}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
longest=0
for s in $seeds; do
  mkdir -p "$work/$s"
  start=$(date +%s.%N)
  "$bin" --headless --autoplay --ads "$ads" --seed "$s" --data-dir "$work/$s" >"$work/$s.out" 2>/dev/null
  code=$?
  wall=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')
  summary=$(grep "^Campaign:" "$work/$s.out" || echo "no summary (exit $code)")
  echo "seed $s: $summary ($wall s wall)"
  [ "$code" = 0 ] || failed=1
  longest=$(awk -v a="$wall" -v b="$longest" 'BEGIN { print (a > b ? a : b) }')
done
echo "longest wall time: $longest s"
exit $failed
