#!/usr/bin/env bash
# Whole-process checks of the preference store, counted rather than timed:
#  - games killed with SIGKILL at random moments while they save, again and
#    again on the same data folder: every save a game reported must be in the
#    store afterwards, whole, and nothing may be set aside as damaged;
#  - two and eight copies of the game started together on a fresh data folder,
#    each storing its own key: every copy that ended with exit 0 must find its
#    key saved, and nothing may be set aside.
#
# usage: bench/store_races.sh [BINARY] [KILL_RUNS] [RACES] [JOBS]
#   defaults: build/zarvenko 1000 100 4
#   KILL_MIN_MS, KILL_MAX_MS (environment): when a game is killed after its
#   start, uniformly between them (default 0 and 2000 ms); a start takes
#   a few tenths of a second, more on a busy machine.
# Prints one line per check; exits 1 when a committed value was lost.
set -u
bin=$(realpath "${1:-build/zarvenko}")
kills=${2:-1000}
races=${3:-100}
jobs=${4:-4}
kill_min=${KILL_MIN_MS:-0}
kill_max=${KILL_MAX_MS:-2000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

aside() { ls "$1" | grep -c '\.corrupt-' ; }

# A script that saves round after round of one run's two keys and prints the
# round after each save has returned.
kill_script() {
  local k=$1 i
  for ((i = 1; i <= 300; i++)); do
    printf 'prefs set int r%d %d\n' "$k" "$i"
    printf 'prefs set string t%d "%d:%s"\n' "$k" "$i" "$(printf '%*s' $(( (i % 7 + 1) * 200 )) '' | tr ' ' x)"
    printf 'prefs save\nprefs get r%d\n' "$k"
  done
}

# One worker: its share of the kill runs, all on one data folder.
kill_worker() {
  local w=$1 from=$2 to=$3 dir="$work/kill-$1" k
  mkdir -p "$dir/data"
  for ((k = from; k < to; k++)); do
    kill_script "$k" > "$dir/run.zvs"
    "$bin" --headless --data-dir "$dir/data" --script "$dir/run.zvs" > "$dir/out-$k.txt" 2> /dev/null &
    local pid=$!
    # From before the store is opened to deep inside the run of saves.
    local ms=$(( kill_min + (RANDOM * 32768 + RANDOM) % (kill_max - kill_min + 1) ))
    sleep "$(( ms / 1000 )).$(printf '%03d' $(( ms % 1000 )))"
    kill -KILL "$pid" 2> /dev/null
    wait "$pid" 2> /dev/null
  done
  # Read every run's keys back with the game itself.
  : > "$dir/check.zvs"
  for ((k = from; k < to; k++)); do printf 'prefs get r%d\nprefs get t%d\n' "$k" "$k" >> "$dir/check.zvs"; done
  "$bin" --headless --data-dir "$dir/data" --script "$dir/check.zvs" > "$dir/check.txt" 2> "$dir/check-err.txt"
  local lost=0 torn=0 saved=0
  for ((k = from; k < to; k++)); do
    local reported stored text
    reported=$(grep -o "^prefs r$k = [0-9]*" "$dir/out-$k.txt" | tail -1 | awk '{print $4}')
    reported=${reported:-0}
    stored=$(grep "^prefs r$k = " "$dir/check.txt" | awk '{print $4}')
    [[ $stored =~ ^[0-9]+$ ]] || stored=0
    text=$(grep "^prefs t$k = " "$dir/check.txt" | awk '{print $4}')
    (( stored < reported )) && lost=$((lost + 1))
    (( stored > reported + 1 )) && torn=$((torn + 1))
    if (( stored > 0 )); then
      local want
      want="$stored:$(printf '%*s' $(( (stored % 7 + 1) * 200 )) '' | tr ' ' x)"
      [[ $text == "$want" ]] || torn=$((torn + 1))
    fi
    (( reported > 0 )) && saved=$((saved + 1))
  done
  echo "$lost $torn $saved $(aside "$dir/data")" > "$dir/result"
}

per=$(( (kills + jobs - 1) / jobs ))
for ((w = 0; w < jobs; w++)); do
  from=$((w * per)); to=$(( (w + 1) * per )); (( to > kills )) && to=$kills
  (( from < to )) && kill_worker "$w" "$from" "$to" &
done
wait
read -r lost torn saved set_aside < <(cat "$work"/kill-*/result | awk '{a+=$1; b+=$2; c+=$3; d+=$4} END {print a, b, c, d}')
echo "kill runs: $kills ($saved killed after at least one reported save), committed values lost: $lost, torn saves: $torn, stores set aside: $set_aside"
failed=$(( lost + torn + set_aside ))

# Copies of the game started together on a fresh folder.
race() {
  local copies=$1 r=$2 dir="$work/race-$1-$2" c
  mkdir -p "$dir"
  for ((c = 0; c < copies; c++)); do printf 'prefs set int copy%d %d\nprefs save\nframes 1\n' "$c" $((c + 1)) > "$dir/c$c.zvs"; done
  local pids=()
  for ((c = 0; c < copies; c++)); do
    "$bin" --headless --data-dir "$dir/data" --script "$dir/c$c.zvs" > /dev/null 2>&1 &
    pids+=($!)
  done
  local codes=()
  for pid in "${pids[@]}"; do wait "$pid"; codes+=($?); done
  : > "$dir/check.zvs"
  for ((c = 0; c < copies; c++)); do printf 'prefs get copy%d\n' "$c" >> "$dir/check.zvs"; done
  "$bin" --headless --data-dir "$dir/data" --script "$dir/check.zvs" > "$dir/check.txt" 2> /dev/null
  local lost=0 nonzero=0
  for ((c = 0; c < copies; c++)); do
    if (( codes[c] != 0 )); then nonzero=$((nonzero + 1)); continue; fi
    grep -q "^prefs copy$c = $((c + 1))\$" "$dir/check.txt" || lost=$((lost + 1))
  done
  echo "$lost $nonzero $(aside "$dir/data")" > "$dir/result"
}

for copies in 2 8; do
  for ((r = 0; r < races; r++)); do
    race "$copies" "$r" &
    (( copies == 8 || (r + 1) % jobs == 0 )) && wait
  done
  wait
  read -r lost nonzero set_aside < <(cat "$work"/race-"$copies"-*/result | awk '{a+=$1; b+=$2; c+=$3} END {print a, b, c}')
  echo "$copies-copy races: $races, copies that did not exit 0: $nonzero, committed values lost: $lost, stores set aside: $set_aside"
  failed=$(( failed + lost + set_aside ))
done
(( failed == 0 ))
