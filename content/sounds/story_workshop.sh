#!/usr/bin/env bash
# Story level "The Toy Workshop": a bouncy wooden-toy tune over a soft bass that loops.
source "$(dirname "$0")/lib/sound_lib.sh"
parts=()
i=0
for n in 67 71 74 71 72 76 79 76 74 71 67 71; do
  note "$WORK/n$i.raw.wav" 0.35 "$n" pluck -12
  place "$WORK/n$i.wav" "$(awk -v i=$i 'BEGIN{print i*0.4}')" "$WORK/n$i.raw.wav"
  parts+=("$WORK/n$i.wav"); i=$((i+1))
done
note "$WORK/d.raw.wav" 4.8 43 triangle -22 1.2
place "$WORK/d.wav" 0 "$WORK/d.raw.wav"
sox -m "${parts[@]}" "$WORK/d.wav" -b 16 "$WORK/m.wav"
sox "$WORK/m.wav" -b 16 "$1" trim 0 4.8 reverb 15 50 50 norm -6
