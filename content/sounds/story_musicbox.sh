#!/usr/bin/env bash
# Story level "The Music Box": a slow music-box waltz that loops (two bars of three notes, twice).
source "$(dirname "$0")/lib/sound_lib.sh"
parts=()
i=0
for n in 76 79 83 81 79 76 74 76 79 78 76 74; do
  note "$WORK/n$i.raw.wav" 1.1 "$n" pluck -11
  place "$WORK/n$i.wav" "$(awk -v i=$i 'BEGIN{print i*0.5}')" "$WORK/n$i.raw.wav"
  parts+=("$WORK/n$i.wav"); i=$((i+1))
done
for b in 0 1 2 3; do
  note "$WORK/b$b.raw.wav" 1.4 "$(echo 52 55 50 52 | cut -d' ' -f$((b+1)))" triangle -21 1.2
  place "$WORK/b$b.wav" "$(awk -v b=$b 'BEGIN{print b*1.5}')" "$WORK/b$b.raw.wav"
  parts+=("$WORK/b$b.wav")
done
sox -m "${parts[@]}" -b 16 "$WORK/m.wav"
sox "$WORK/m.wav" -b 16 "$1" trim 0 6 reverb 30 50 60 norm -6
