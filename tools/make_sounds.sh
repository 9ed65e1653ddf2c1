#!/bin/bash
# Makes the program's event sounds in data/SOUNDS: short synthesised effects
# and the spoken count-down, all 22050 Hz mono 16-bit WAV.
#
# Needs: sox and espeak-ng (Debian: apt-get install sox espeak-ng). The
# results are kept in the tree, so building the program needs neither.
# Usage: tools/make_sounds.sh
set -euo pipefail

HERE="$(cd "$(dirname "$0")/.." && pwd)"
OUT="$HERE/data/SOUNDS"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
for tool in sox espeak-ng; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (apt-get install sox espeak-ng)" >&2; exit 1; }
done
mkdir -p "$OUT"

FMT=(-r 22050 -c 1 -b 16)
export SOX_OPTS=-R   # repeatable noise: the same files on every run

# synth NAME SOX-ARGS...: a synthesised sound, normalised to -3 dB.
synth() {
    local name="$1"; shift
    sox -n "${FMT[@]}" "$WORK/$name" "$@"
    sox "$WORK/$name" "${FMT[@]}" "$OUT/$name" norm -3
}

# speak NAME TEXT: an English voice, trimmed of silence, normalised.
speak() {
    local name="$1" text="$2"
    espeak-ng -v en -s 150 -p 45 -w "$WORK/raw_$name" "$text"
    sox "$WORK/raw_$name" "${FMT[@]}" "$OUT/$name" \
        silence 1 0.01 1% reverse silence 1 0.01 1% reverse norm -3
}

# Interface sounds: a click, a soft blip, a plop.
synth click_a1.wav synth 0.035 square 1900 fade 0 0.035 0.03 lowpass 6000
synth hover_b1.wav synth 0.09 sine 1320 synth 0.09 sine mix 1980 fade 0.005 0.09 0.07
synth plop.wav synth 0.14 sine 700:160 fade 0.003 0.14 0.1

# Start light: a red light's beep.
synth rot.wav synth 0.35 sine 880 synth 0.35 sine mix 1760 fade 0.005 0.35 0.05

# Brakes: a squeal over tyre noise, fading out.
synth bremse.wav synth 0.9 sine 2900:2600 synth 0.9 pinknoise mix \
    tremolo 18 40 highpass 400 fade 0.02 0.9 0.5

# Engines up: a rising saw with some roar.
synth start.wav synth 1.3 sawtooth 70:260 synth 1.3 brownnoise mix \
    tremolo 30 30 lowpass 1800 fade 0.05 1.3 0.35

# A car passing the lap counter: pitch falls while it goes by.
synth passing.wav synth 0.7 sawtooth 330:210 synth 0.7 pinknoise mix \
    lowpass 2200 fade t 0.3 0.7 0.4

# Cheers: a short fanfare over crowd noise.
sox -n "${FMT[@]}" "$WORK/n1.wav" synth 0.18 triangle 523.25
sox -n "${FMT[@]}" "$WORK/n2.wav" synth 0.18 triangle 659.25
sox -n "${FMT[@]}" "$WORK/n3.wav" synth 0.18 triangle 783.99
sox -n "${FMT[@]}" "$WORK/n4.wav" synth 0.9 triangle 1046.5 synth 0.9 triangle mix 783.99 fade 0 0.9 0.5
sox "$WORK/n1.wav" "$WORK/n2.wav" "$WORK/n3.wav" "$WORK/n4.wav" "$WORK/fanfare.wav" pad 0 1.0
sox -n "${FMT[@]}" "$WORK/crowd.wav" synth 2.44 pinknoise bandpass 1200 900 tremolo 7 50 fade t 0.3 2.44 1.0 vol 0.5
sox -m "$WORK/fanfare.wav" "$WORK/crowd.wav" "${FMT[@]}" "$OUT/jubel.wav" norm -3

# Welcome: a chime, then the word.
sox -n "${FMT[@]}" "$WORK/chime.wav" synth 0.5 sine 784 synth 0.5 sine mix 1175 fade 0.005 0.5 0.4
espeak-ng -v en -s 140 -w "$WORK/raw_welcome.wav" "Welcome"
sox "$WORK/raw_welcome.wav" "${FMT[@]}" "$WORK/word.wav" silence 1 0.01 1% reverse silence 1 0.01 1% reverse
sox "$WORK/chime.wav" "$WORK/word.wav" "${FMT[@]}" "$OUT/welcome.wav" norm -3

# The start light's count-down.
speak five.wav "Five"
speak four.wav "Four"
speak three.wav "Three"
speak two.wav "Two"
speak one.wav "One"

for f in "$OUT"/*.wav; do
    printf '%-14s %s s\n' "$(basename "$f")" "$(soxi -D "$f")"
done
