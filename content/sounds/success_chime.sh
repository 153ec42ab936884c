#!/usr/bin/env bash
# A success chime: a quick major arpeggio that rings out.
source "$(dirname "$0")/lib/sound_lib.sh"
parts=()
i=0
for n in 72 76 79 84; do
  note "$WORK/n$i.raw.wav" 0.7 "$n" pluck -6
  place "$WORK/n$i.wav" "$(awk -v i=$i 'BEGIN{print i*0.09}')" "$WORK/n$i.raw.wav"
  parts+=("$WORK/n$i.wav"); i=$((i+1))
done
note "$WORK/bell.raw.wav" 0.9 96 sine -18 0.9
place "$WORK/bell.wav" 0.27 "$WORK/bell.raw.wav"
sox -m "${parts[@]}" "$WORK/bell.wav" -b 16 "$WORK/m.wav"
sox "$WORK/m.wav" -b 16 "$1" pad 0 0.5 reverb 40 50 60 norm -3
