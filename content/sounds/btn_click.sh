#!/usr/bin/env bash
# A soft, round tap: a quick downward blip with a little body.
source "$(dirname "$0")/lib/sound_lib.sh"
sox -n -r $RATE -c 1 -b 16 "$WORK/a.wav" synth 0.07 sine 1400-520 gain -4 fade q 0.002 0.07 0.05
sox -n -r $RATE -c 1 -b 16 "$WORK/b.wav" synth 0.05 triangle 700-380 gain -12 fade q 0.002 0.05 0.04
sox -m "$WORK/a.wav" "$WORK/b.wav" -b 16 "$1" norm -3
