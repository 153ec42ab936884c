#!/usr/bin/env bash
# The story level's win: two rising arpeggios and a warm chord that rings.
source "$(dirname "$0")/lib/sound_lib.sh"
parts=()
i=0
for n in 60 64 67 72 65 69 72 77; do
  note "$WORK/a$i.raw.wav" 0.45 "$n" pluck -9
  place "$WORK/a$i.wav" "$(awk -v i=$i 'BEGIN{print i*0.12}')" "$WORK/a$i.raw.wav"
  parts+=("$WORK/a$i.wav"); i=$((i+1))
done
for n in 67 72 76 79 84; do
  note "$WORK/c$n.raw.wav" 1.4 "$n" triangle -17 1.2
  place "$WORK/c$n.wav" 0.98 "$WORK/c$n.raw.wav"
  parts+=("$WORK/c$n.wav")
done
note "$WORK/top.raw.wav" 1.3 91 pluck -6
place "$WORK/top.wav" 0.98 "$WORK/top.raw.wav"
sox -m "${parts[@]}" "$WORK/top.wav" -b 16 "$WORK/m.wav"
sox "$WORK/m.wav" -b 16 "$1" pad 0 0.5 reverb 45 50 80 norm -3
