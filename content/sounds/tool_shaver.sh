#!/usr/bin/env bash
# Electric shaver: a steady motor buzz, one second, seamless enough to repeat while held.
source "$(dirname "$0")/lib/sound_lib.sh"
sox -n -r $RATE -c 1 -b 16 "$WORK/a.wav" synth 1.0 sawtooth 118 gain -12 lowpass 1800 tremolo 60 25 fade q 0.02 1.0 0.02
sox -n -r $RATE -c 1 -b 16 "$WORK/b.wav" synth 1.0 square 236 gain -24 lowpass 2400 fade q 0.02 1.0 0.02
sox -m "$WORK/a.wav" "$WORK/b.wav" -b 16 "$1" norm -7
