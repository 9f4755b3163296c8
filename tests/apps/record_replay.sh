#!/bin/sh
# A run recorded by the developer replay manager plays again exactly: the road of develop_road.input, played
# with quick launch in the scene of the alternative launch, is recorded; a second run in a fresh data root
# replays the recording with no input. Both must end with the same planets, statuses and preferences.
#   record_replay.sh PLANET INPUT WORKDIR FRAMES
set -eu
planet=$1 input=$2 work=$3 frames=$4
rm -rf "$work"
mkdir -p "$work/record" "$work/replay"
"$planet" --headless --scene MainDevelop --quick-launch --frames "$frames" --state-hash --console-port 0 \
  --data-root "$work/record" --input "$input" > "$work/record.log" 2>&1 || { cat "$work/record.log"; exit 1; }
grep -q "input: the develop road is done" "$work/record.log" || { echo "the road did not finish"; cat "$work/record.log"; exit 1; }
events=$(ls "$work"/record/persistent/DevelopReplay/*.inputEvent)
name=$(basename "$events" .inputEvent)
mkdir -p "$work/replay/persistent/DevelopReplay"
cp "$work/record/persistent/DevelopReplay/$name".* "$work/replay/persistent/DevelopReplay/"
"$planet" --headless --scene MainDevelop --replay "$name" --frames "$frames" --state-hash --console-port 0 \
  --data-root "$work/replay" > "$work/replay.log" 2>&1 || { cat "$work/replay.log"; exit 1; }
recorded=$(grep "planet: state " "$work/record.log")
replayed=$(grep "planet: state " "$work/replay.log")
echo "recorded: $recorded"
echo "replayed: $replayed"
lines=$(wc -l < "$events")
echo "$lines recorded input events"
case "$recorded" in *PlayStatus*MenuStatus*PlayStatus*) ;; *) echo "the record run did not play"; exit 1 ;; esac
[ "$recorded" = "$replayed" ] || { echo "the replay differs from the recorded run"; exit 1; }
echo "record and replay agree"
