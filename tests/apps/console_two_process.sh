#!/bin/sh
# The game headless with a scripted boot gesture, and the console client against it as a second process.
# usage: console_two_process.sh PLANET CONSOLE INPUT WORKDIR
set -u
planet=$1 console=$2 input=$3 work=$4
rm -rf "$work" && mkdir -p "$work"
"$planet" --headless --input "$input" --data-root "$work/data" --console-bind 127.0.0.1 --console-port 0 \
  >"$work/game.log" 2>&1 &
game=$!
trap 'kill -INT $game 2>/dev/null; wait $game 2>/dev/null' EXIT
port=
for _ in $(seq 1 200); do
  port=$(grep -ao 'ERC NetServer.port:[0-9]*' "$work/game.log" | head -1 | cut -d: -f2)
  [ -n "$port" ] && break
  sleep 0.05
done
[ -n "$port" ] || { echo "the console server did not start"; cat "$work/game.log"; exit 1; }
echo "console server on port $port"
"$console" --host 127.0.0.1 --port "$port" --run switches --run "invoke SetDeviceLoginCountryCode TW" \
  --run "invoke Log \"from the console\" Warning" || { echo "good calls failed"; exit 1; }
"$console" --host 127.0.0.1 --port "$port" --run "invoke SetServerTestMode yes x"
[ $? -eq 1 ] || { echo "a bad argument did not fail the run"; exit 1; }
"$console" --host 127.0.0.1 --port "$port" --password wrong --run switches
[ $? -eq 3 ] || { echo "a wrong password was not refused"; exit 1; }
kill -INT $game; wait $game
trap - EXIT
grep -q 'from the console' "$work/game.log" || { echo "the invoked log line is missing"; exit 1; }
echo "two-process console run passed"
