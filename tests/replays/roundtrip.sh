#!/usr/bin/env bash
# Replays: a run recorded with --record plays back with --script to the same
# result line and the same stored values; a replay edited into nonsense is
# refused line by line, and one whose run drifts says at which frame.
set -u
bin=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# record NAME ARGS... : runs the game recording to $work/NAME.zvs, its output in NAME.rec.out
record() {
  local name=$1; shift
  mkdir -p "$work/$name.data"
  "$bin" --headless --data-dir "$work/$name.data" --record "$work/$name.zvs" "$@" >"$work/$name.rec.out" 2>"$work/$name.rec.err"
  echo $? >"$work/$name.rec.code"
}
# replay NAME : plays $work/NAME.zvs on an empty data folder
replay() {
  local name=$1
  mkdir -p "$work/$name.play"
  "$bin" --headless --data-dir "$work/$name.play" --script "$work/$name.zvs" >"$work/$name.play.out" 2>"$work/$name.play.err"
  echo $? >"$work/$name.play.code"
}
# same_run NAME WANT ARGS... : records and replays; both exit with $CODE (0
# unless set: a bot's lost mission exits 1) and print the same result line
same_run() {
  local name=$1 want=$2 code=${CODE:-0}
  shift 2
  record "$name" "$@"; replay "$name"
  [ "$(cat "$work/$name.rec.code")" = "$code" ] || fail "$name: the recorded run exited $(cat "$work/$name.rec.code"): $(tail -3 "$work/$name.rec.err")"
  [ -z "$want" ] || grep -q "$want" "$work/$name.rec.out" || fail "$name: the recorded run did not print '$want' ($(cat "$work/$name.rec.out"))"
  [ "$(cat "$work/$name.play.code")" = "$code" ] || fail "$name: the replay exited $(cat "$work/$name.play.code"): $(cat "$work/$name.play.err")"
  diff <(grep "^Mission" "$work/$name.rec.out") <(grep "^Mission" "$work/$name.play.out") >/dev/null ||
    fail "$name: result lines differ: '$(grep ^Mission "$work/$name.rec.out")' / '$(grep ^Mission "$work/$name.play.out")'"
  grep -q "^expect prefs" "$work/$name.zvs" || fail "$name: the replay checks no stored values"
  grep -q "^checkpoint" "$work/$name.zvs" || fail "$name: the replay has no checkpoints"
}

# A win: the mission bot's run.
same_run bot_win "won in" --mission 1 --autoplay --seed 2

# A loss by an innocent shot: the bot shoots a bystander on purpose. The
# plan and the run options that change what happens are in the start line.
CODE=1 same_run innocent "lost (You have shot innocent person!)" --mission 4 --autoplay-plan shoot-bystander \
  --seed 1 --ads offline
grep -q "^start Gameplay seed 1 mission 4 autoplay plan shoot-bystander ads offline$" "$work/innocent.zvs" ||
  fail "innocent: the start line lacks the run's options: $(grep -m1 ^start "$work/innocent.zvs")"

# A loss, a pause and a restart, played through the screens' buttons.
cat >"$work/lose.script" <<'ZVS'
ads slow
frames 2
click /MissionCanvas/SkipButton
frames 1
key Z
seconds 3
click /MissionCanvas/GameplayPanel/PauseButton
seconds 2
click /MissionCanvas/PausePanel/Card/ResumeButton
seconds 90
click /MissionCanvas/TimeUpPanel/Card/OkButton
seconds 6
click /MissionCanvas/GameOverPanel/Card/RestartButton
frames 2
click /MissionCanvas/SkipButton
seconds 2
ZVS
same_run lose_restart "" --mission 9 --seed 3 --controls desktop --script "$work/lose.script"
grep -q "^start Gameplay seed 3 mission 9 controls desktop$" "$work/lose_restart.zvs" || fail "lose_restart: the controls are not in the start line"
grep -q "^ads slow$" "$work/lose_restart.zvs" || fail "lose_restart: the script's advert network change is not in the replay"
grep -q "^click /MissionCanvas/GameOverPanel/Card/RestartButton" "$work/lose_restart.zvs" || fail "lose_restart: the restart press is not in the replay"

# A run whose state departs from the recorded one stops at the first checkpoint that differs.
first=$(grep -m1 "^checkpoint" "$work/bot_win.zvs")
frame=$(echo "$first" | cut -d' ' -f2)
sed "0,/^checkpoint $frame /s/^checkpoint $frame .*/checkpoint $frame 0123456789abcdef/" "$work/bot_win.zvs" >"$work/drift.zvs"
replay drift
[ "$(cat "$work/drift.play.code")" = 1 ] || fail "drift: exited $(cat "$work/drift.play.code"), not 1"
grep -q "the runs parted at frame $frame" "$work/drift.play.err" || fail "drift: no frame named: $(cat "$work/drift.play.err")"

# A replay edited into nonsense is refused before it plays, every bad line listed.
{ head -5 "$work/bot_win.zvs"; echo "checkpoint 60 nothex"; echo "step 0"; echo "start Nowhere seed 1"; echo "warp 9"; } >"$work/junk.zvs"
replay junk
[ "$(cat "$work/junk.play.code")" = 2 ] || fail "junk: exited $(cat "$work/junk.play.code"), not 2"
[ "$(grep -c "^$work/junk.zvs:[0-9]*:" "$work/junk.play.err")" = 4 ] || fail "junk: not every bad line listed: $(cat "$work/junk.play.err")"
grep -q "not run (4 malformed lines)" "$work/junk.play.err" || fail "junk: $(cat "$work/junk.play.err")"

[ $failures = 0 ] && echo "replays: all round trips held"
exit $((failures > 0))
