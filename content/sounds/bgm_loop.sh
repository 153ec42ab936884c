#!/usr/bin/env bash
# The gentle background loop: 8 bars at 96 beats a minute (20 s), C - Am - F - G - C - Am -
# Dm - G, with a soft pad, a round bass, a plucked arpeggio and a light melody. The reverb tail
# that runs past the end is folded back onto the start, so the file loops without a seam.
source "$(dirname "$0")/lib/sound_lib.sh"

BEAT=0.625
BAR=2.5
LOOP=20
chords=("60 64 67" "57 60 64" "53 57 60" "55 59 62" "60 64 67" "57 60 64" "50 53 57" "55 59 62")
bass=(48 45 41 43 48 45 38 43)
# Melody, one bar a line: "midi:beats" (midi 0 = rest).
melody=("76:1 79:1 84:2" "83:1 81:1 76:2" "77:1 81:1 84:1 81:1" "79:3 0:1"
        "76:1 79:1 88:1 86:1" "84:2 81:2" "74:1 77:1 81:1 77:1" "79:2 74:1 0:1")

stereo() { sox "$1" -c 2 "$2"; }

pad=() ; low=() ; arp=() ; mel=()
for b in 0 1 2 3 4 5 6 7; do
  # Pad: the triad held for the bar.
  tones=()
  for n in ${chords[$b]}; do
    sox -n -r $RATE -c 1 -b 16 "$WORK/p$b-$n.wav" synth $BAR triangle "$(hz "$n")" gain -24 fade q 0.25 $BAR 0.5
    tones+=("$WORK/p$b-$n.wav")
  done
  sox -m "${tones[@]}" "$WORK/pad$b.wav"
  pad+=("$WORK/pad$b.wav")

  # Bass: the root, two half notes.
  r=${bass[$b]}
  for h in 0 1; do
    sox -n -r $RATE -c 1 -b 16 "$WORK/l$b-$h.wav" synth 1.25 sine "$(hz "$r")" gain -12 fade q 0.01 1.25 0.6
    low+=("$WORK/l$b-$h.wav")
  done

  # Arpeggio: eighth notes through the chord an octave up.
  read -r c0 c1 c2 <<<"${chords[$b]}"
  e=0
  for n in $((c0+12)) $((c1+12)) $((c2+12)) $((c1+12)) $((c0+24)) $((c1+12)) $((c2+12)) $((c1+12)); do
    sox -n -r $RATE -c 1 -b 16 "$WORK/a$b-$e.wav" synth 0.3125 pluck "$(hz "$n")" gain -20 fade q 0.003 0.3125 0.12
    arp+=("$WORK/a$b-$e.wav"); e=$((e+1))
  done

  # Melody.
  k=0
  for item in ${melody[$b]}; do
    n=${item%%:*}; beats=${item##*:}
    len=$(awk -v b="$beats" -v t=$BEAT 'BEGIN { printf "%.4f", b * t }')
    if [ "$n" = 0 ]; then
      silence "$WORK/m$b-$k.wav" "$len"
    else
      sox -n -r $RATE -c 1 -b 16 "$WORK/m$b-$k.p.wav" synth "$len" pluck "$(hz "$n")" gain -9 fade q 0.004 "$len" 0.2
      sox -n -r $RATE -c 1 -b 16 "$WORK/m$b-$k.s.wav" synth "$len" sine "$(hz $((n+12)))" gain -26 fade q 0.02 "$len" 0.3
      sox -m "$WORK/m$b-$k.p.wav" "$WORK/m$b-$k.s.wav" "$WORK/m$b-$k.wav"
    fi
    mel+=("$WORK/m$b-$k.wav"); k=$((k+1))
  done
done

sox "${pad[@]}" "$WORK/pad.wav"
sox "${low[@]}" "$WORK/low.wav"
# The plucks are soft mallets rather than bright strings: take their click away.
sox "${arp[@]}" "$WORK/arp.wav" lowpass 3200
sox "${mel[@]}" "$WORK/mel.wav" lowpass 5000
sox -m "$WORK/pad.wav" "$WORK/low.wav" "$WORK/arp.wav" "$WORK/mel.wav" "$WORK/dry.wav"

# Stereo reverb with room for its tail, then fold the tail past the loop point onto the start.
sox "$WORK/dry.wav" -c 2 "$WORK/wet.wav" pad 0 3 reverb 45 50 80 100 12
sox "$WORK/wet.wav" "$WORK/body.wav" trim 0 $LOOP
sox "$WORK/wet.wav" "$WORK/tail.wav" trim $LOOP
sox -m -v 1 "$WORK/body.wav" -v 1 "$WORK/tail.wav" "$WORK/folded.wav"
sox "$WORK/folded.wav" -r $RATE -b 16 "$1" trim 0 $LOOP norm -3
