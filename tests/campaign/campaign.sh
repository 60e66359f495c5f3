#!/usr/bin/env bash
# The campaign bot on a fresh install, seed 1: it plays from the title to
# mission 10 through the game's own buttons, wins all ten, buys the second
# rifle once the coins reach its price and exits 0. The run is recorded, and
# its replay plays the same missions to the same summary. With no advert
# network it wins all ten as well, watching no video.
set -u
bin=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# check NAME: the lines of a campaign that won all ten missions
check() {
  local name=$1 out="$work/$1.out"
  [ "$(cat "$work/$name.code")" = 0 ] || fail "$name: exited $(cat "$work/$name.code"): $(tail -3 "$work/$name.err")"
  grep -Eq "^Campaign: 10/10 won in [0-9.]+ s \(game time\), [0-9]+ starts, [0-9]+ videos, [0-9]+ coins, rifle [123]$" "$out" ||
    fail "$name: no winning summary: $(tail -1 "$out")"
  for m in 1 2 3 4 5 6 7 8 9 10; do
    grep -Eq "^Mission $m: won in " "$out" || fail "$name: mission $m was not won"
  done
  # A lost mission is played again at once: nothing is skipped or left out.
  local order
  order=$(grep -E "^Mission" "$out" | sed -E 's/^Mission ([0-9]+):.*/\1/' | uniq | tr '\n' ' ')
  [ "$order" = "1 2 3 4 5 6 7 8 9 10 " ] || fail "$name: missions played out of order: $order"
}

mkdir -p "$work/online.data"
"$bin" --headless --autoplay --seed 1 --data-dir "$work/online.data" --record "$work/online.zvs" \
  >"$work/online.out" 2>"$work/online.err"
echo $? >"$work/online.code"
check online
grep -q "rifle 2$" "$work/online.out" || fail "online: the second rifle was not bought and equipped: $(tail -1 "$work/online.out")"
grep -q "^expect prefs GunSelected == 2$" "$work/online.zvs" || fail "online: GunSelected is not 2 at the end"
grep -q "^expect prefs lvls == 10$" "$work/online.zvs" || fail "online: lvls is not 10 at the end"
grep -q "closed (closed by the player)" "$work/online.err" || fail "online: no interstitial was closed by the bot"

# The recorded campaign plays back to the same lines.
mkdir -p "$work/replay.data"
"$bin" --headless --script "$work/online.zvs" --data-dir "$work/replay.data" >"$work/replay.out" 2>"$work/replay.err"
echo $? >"$work/replay.code"
check replay
diff <(grep -E "^(Mission|Campaign)" "$work/online.out") <(grep -E "^(Mission|Campaign)" "$work/replay.out") >/dev/null ||
  fail "replay: its lines differ from the recorded run's"

mkdir -p "$work/offline.data"
"$bin" --headless --autoplay --ads offline --seed 1 --data-dir "$work/offline.data" \
  >"$work/offline.out" 2>"$work/offline.err"
echo $? >"$work/offline.code"
check offline
grep -q ", 0 videos," "$work/offline.out" || fail "offline: a video was watched with no network"

[ $failures = 0 ] && echo "campaign: 10/10 on seed 1, online, replayed and offline"
exit $((failures > 0))
