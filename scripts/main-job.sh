#!/usr/bin/env bash
# The main job: installs the plug-in bundle into ~/.vst3, shows what a host sees, and renders
# a demo through the installed plug-in: a loop (LOOP, or the drum loop the project makes
# itself) analysed by the project's own code, cut on a 16-step grid and replayed by MIDI in
# a new pattern, written to out/demo.wav.
#
#   scripts/main-job.sh BUILD_DIR [LOOP]
set -euo pipefail
build=$1
loop=${2:-}
bundle="$build/Velmora Quonda.vst3"
installed="$HOME/.vst3/Velmora Quonda.vst3"

if [ ! -d "$bundle" ]; then
    echo "No plug-in bundle yet; the tools in $build/bin:"
    ls "$build/bin"
    exit 0
fi

mkdir -p "$HOME/.vst3"
rm -rf "$installed"
cp -r "$bundle" "$HOME/.vst3/"
echo "Installed $installed"
"$build/bin/quonda-host" info "$installed"

mkdir -p out
if [ -z "$loop" ]; then
    loop=out/demo-loop.wav
    "$build/bin/make-demo-loop" "$loop" >/dev/null
fi

# A number from the JSON the tools print (the first line that holds the key).
value() { sed -n "s/^ *\"$1\": *\([-0-9.eE+]*\).*/\1/p" | head -n 1; }

analysis=$("$build/bin/quonda-analyse" "$loop" --grid 16)
bpm=$(echo "$analysis" | value bpm)
rate=$(echo "$analysis" | value sampleRate)
loopStart=$(echo "$analysis" | value loopStart)
loopEnd=$(echo "$analysis" | value loopEnd)

# Two passes of the loop's length in a new order: one note per slice-long step, accents on
# the beats, the last step held for two.
pattern="0 1 0 3 4 5 4 7 8 2 10 11 12 12 14 15 0 1 6 3 4 13 6 7 8 9 0 0 12 5 14 15"
step=$(awk -v s="$loopStart" -v e="$loopEnd" -v r="$rate" 'BEGIN { print (e - s) / 16 / r }')
notes=$(echo "$pattern" | awk -v step="$step" '{
    for (i = 1; i <= NF; ++i) {
        velocity = (i % 4 == 1) ? 120 : 88
        held = (i == NF) ? 2 * step : step
        printf "%s%.6f:%d:%d:%.6f", (i > 1 ? "," : ""), (i - 1) * step, 36 + $i, velocity, held * 0.98
    }
}')
seconds=$(echo "$pattern" | awk -v step="$step" '{ print (NF + 1) * step + 0.5 }')

render=$("$build/bin/quonda-host" render "$installed" --offline --sample "$loop" --grid 16 --host-bpm "$bpm" --set Master=-3 \
             --notes "$notes" --seconds "$seconds" --out out/demo.wav)

bars=$(echo "$render" | value bars)
slices=$(echo "$render" | value slices)
peak=$(echo "$render" | value peak)
rms=$(echo "$render" | value rms)
nonFinite=$(echo "$render" | value nonFinite)
awk -v loop="$loop" -v bpm="$bpm" -v bars="$bars" -v slices="$slices" -v peak="$peak" -v rms="$rms" \
    -v seconds="$seconds" -v bad="$nonFinite" 'function db(x) { return x > 0 ? 20 * log(x) / log(10) : -999 }
    BEGIN {
        printf "Demo: out/demo.wav (%.1f s) from %s\n", seconds, loop
        printf "  tempo %.3f BPM, %d bars, %d slices on a 16-step grid\n", bpm, bars, slices
        printf "  output peak %.1f dBFS, RMS %.1f dBFS, %d non-finite samples\n", db(peak), db(rms), bad
    }'
