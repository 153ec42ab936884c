#!/usr/bin/env bash
# Story level "The Garden": a light pastoral tune over a soft drone that loops.
source "$(dirname "$0")/lib/sound_lib.sh"
parts=()
i=0
for n in 72 74 76 79 76 74 72 69 72 74 76 72; do
  note "$WORK/n$i.raw.wav" 0.8 "$n" pluck -12
  place "$WORK/n$i.wav" "$(awk -v i=$i 'BEGIN{print i*0.4}')" "$WORK/n$i.raw.wav"
  parts+=("$WORK/n$i.wav"); i=$((i+1))
done
note "$WORK/d.raw.wav" 4.8 48 triangle -22 1.2
place "$WORK/d.wav" 0 "$WORK/d.raw.wav"
sox -m "${parts[@]}" "$WORK/d.wav" -b 16 "$WORK/m.wav"
sox "$WORK/m.wav" -b 16 "$1" trim 0 4.8 reverb 25 50 50 norm -6
