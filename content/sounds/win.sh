#!/usr/bin/env bash
# A small fanfare: arpeggio up, then a held major chord.
source "$(dirname "$0")/lib/sound_lib.sh"
parts=()
i=0
for n in 67 72 76 79; do
  note "$WORK/a$i.raw.wav" 0.5 "$n" pluck -8
  place "$WORK/a$i.wav" "$(awk -v i=$i 'BEGIN{print i*0.11}')" "$WORK/a$i.raw.wav"
  parts+=("$WORK/a$i.wav"); i=$((i+1))
done
for n in 72 76 79 84; do
  note "$WORK/c$n.raw.wav" 1.1 "$n" triangle -16 0.9
  place "$WORK/c$n.wav" 0.46 "$WORK/c$n.raw.wav"
  parts+=("$WORK/c$n.wav")
done
note "$WORK/top.raw.wav" 1.0 88 pluck -6
place "$WORK/top.wav" 0.46 "$WORK/top.raw.wav"
sox -m "${parts[@]}" "$WORK/top.wav" -b 16 "$WORK/m.wav"
sox "$WORK/m.wav" -b 16 "$1" pad 0 0.5 reverb 40 50 70 norm -3
