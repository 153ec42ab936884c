#!/usr/bin/env bash
# Story level "The Lantern Festival": a calm pentatonic night tune over a low drone that loops.
source "$(dirname "$0")/lib/sound_lib.sh"
parts=()
i=0
for n in 69 72 74 76 79 76 74 72 69 67 69 72; do
  note "$WORK/n$i.raw.wav" 0.9 "$n" pluck -13
  place "$WORK/n$i.wav" "$(awk -v i=$i 'BEGIN{print i*0.5}')" "$WORK/n$i.raw.wav"
  parts+=("$WORK/n$i.wav"); i=$((i+1))
done
note "$WORK/d.raw.wav" 6.0 45 triangle -22 1.5
place "$WORK/d.wav" 0 "$WORK/d.raw.wav"
sox -m "${parts[@]}" "$WORK/d.wav" -b 16 "$WORK/m.wav"
sox "$WORK/m.wav" -b 16 "$1" trim 0 6.0 reverb 40 50 60 norm -6
