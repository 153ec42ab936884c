#!/usr/bin/env bash
# A lash spoolie combing through: a short bristly rustle.
source "$(dirname "$0")/lib/sound_lib.sh"
sox -n -r $RATE -c 1 -b 16 "$WORK/a.wav" synth 0.3 whitenoise gain -10 bandpass 6000 1q tremolo 55 70 fade q 0.02 0.3 0.12
sox "$WORK/a.wav" -b 16 "$1" pad 0 0.04 norm -8
