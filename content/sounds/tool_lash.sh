#!/usr/bin/env bash
# A lash strip pressed along the lid: two light ticks of the tweezers and a soft press.
source "$(dirname "$0")/lib/sound_lib.sh"
sox -n -r $RATE -c 1 -b 16 "$WORK/t.wav" synth 0.03 whitenoise gain -8 highpass 3500 fade q 0.001 0.03 0.02
place "$WORK/t2.wav" 0.09 "$WORK/t.wav"
sox -n -r $RATE -c 1 -b 16 "$WORK/p0.wav" synth 0.14 brownnoise gain -10 lowpass 800 fade q 0.01 0.14 0.1
place "$WORK/p.wav" 0.14 "$WORK/p0.wav"
mix "$WORK/m.wav" "$WORK/t.wav" "$WORK/t2.wav" "$WORK/p.wav"
sox "$WORK/m.wav" -b 16 "$1" pad 0 0.05 norm -6
