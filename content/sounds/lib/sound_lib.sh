# Shared helpers of the sound scripts (sourced; not a sound itself). Every script writes one
# 16-bit 44.1 kHz WAV to the path it is given and works in a private temporary folder.
set -euo pipefail

RATE=44100
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# hz MIDI-NOTE: the note's frequency (69 = A4 = 440 Hz).
hz() { awk -v n="$1" 'BEGIN { printf "%.3f", 440 * 2 ^ ((n - 69) / 12) }'; }

# note OUT SECONDS MIDI WAVE GAIN_DB [FADE_OUT]: one note with a short attack and a fade out.
note() {
  local out=$1 len=$2 midi=$3 wave=$4 gain=$5 fade=${6:-$2}
  sox -n -r $RATE -c 1 -b 16 "$out" synth "$len" "$wave" "$(hz "$midi")" gain "$gain" fade q 0.005 "$len" "$fade"
}

# silence OUT SECONDS
silence() { sox -n -r $RATE -c 1 -b 16 "$1" trim 0 "$2"; }

# place OUT AT_SECONDS IN: IN delayed by AT_SECONDS (for mixing).
place() { sox "$3" "$1" pad "$2" 0; }

# mix OUT IN...: mixes the inputs (the shorter ones padded with silence), without clipping.
mix() {
  local out=$1; shift
  if [ $# -eq 1 ]; then cp "$1" "$out"; return; fi
  sox -m "$@" "$out" norm -1
}
