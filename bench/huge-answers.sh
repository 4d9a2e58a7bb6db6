#!/usr/bin/env bash
# Measures what huge answers cost the program, and fails when a bound is missed.
#
# usage: bench/huge-answers.sh PROGRAM MINIMAL
#
# MINIMAL is bench/minimal-dialogue.cpp, built and linked like PROGRAM: it
# reads a normal dialogue's answers and writes the same bytes with nothing in
# between, the floor that a normal dialogue's cost is measured against.
#
# Needs valgrind (callgrind counts instructions, the same on every run of the
# same binary) and GNU time (/usr/bin/time, for the peak resident memory).
# Instructions per byte leave out the cost of a whole normal dialogue, so that
# start-up does not count as reading.
#
# Each bound is a ratio to something measured in the same run, so that another
# compiler or C library moves both sides alike:
# - a normal 16-answer dialogue against MINIMAL: the ratio was 2.149 when the
#   bound was set (Debian 12, x86-64, g++ 12, glibc 2.36); the bound is that
#   ratio plus 10 %, so that the dialogue's cost may not grow by more than 10 %;
# - reading a huge title against wc -w reading it: a quarter of wc's cost per byte;
# - the peak memory for a 64 MiB title: 2.2 times the title.
set -euo pipefail

dialogue_ratio_set=2.149

if (($# != 2)); then
    echo "usage: $0 PROGRAM MINIMAL" >&2
    exit 2
fi
program=$1
minimal=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The README's session, choosing the first disc: its answers one a line.
{ cat "$(dirname "$0")/../tests/cases/worked-example.answers"; echo 1; } >"$work/normal"
# One-word title of SIZE MiB in place of the first, then the other answers.
make_input() {
    { head -c "$(($1 * 1024 * 1024))" /dev/zero | tr '\0' T
      echo
      tail -n +2 "$work/normal"; } >"$2"
}
# Instructions that COMMAND... spends reading the file INPUT.
instructions() {
    local input=$1
    shift
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" <"$input" 2>&1 >/dev/null |
        sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}

make_input 8 "$work/title8"
make_input 64 "$work/title64"
title_bytes=$((8 * 1024 * 1024))

# A floor that writes something else would measure nothing.
"$program" <"$work/normal" >"$work/program.out"
"$minimal" <"$work/normal" >"$work/minimal.out"
if ! cmp -s "$work/program.out" "$work/minimal.out"; then
    echo "FAILED: $minimal does not write what $program writes for a normal dialogue"
    diff "$work/program.out" "$work/minimal.out" || true
    exit 1
fi

dialogue=$(instructions "$work/normal" "$program")
floor=$(instructions "$work/normal" "$minimal")
program_big=$(instructions "$work/title8" "$program")
wc_small=$(LC_ALL=C.UTF-8 instructions "$work/normal" wc -w)
wc_big=$(LC_ALL=C.UTF-8 instructions "$work/title8" wc -w)
peak_kib=$(/usr/bin/time -f %M "$program" <"$work/title64" 2>&1 >/dev/null | tail -n 1)

awk -v dialogue="$dialogue" -v floor="$floor" -v ratio_set="$dialogue_ratio_set" \
    -v program_big="$program_big" -v wc_small="$wc_small" -v wc_big="$wc_big" \
    -v bytes="$title_bytes" -v peak_kib="$peak_kib" 'BEGIN {
    dialogue_ratio = dialogue / floor
    dialogue_bound = ratio_set * 1.10
    program_per_byte = (program_big - dialogue) / bytes
    wc_per_byte = (wc_big - wc_small) / bytes
    ratio = program_per_byte / wc_per_byte
    memory = peak_kib / (64 * 1024)
    printf "normal 16-answer dialogue:        %d instructions\n", dialogue
    printf "  the same bytes, minimal:        %d instructions\n", floor
    printf "  against minimal-dialogue:       %.3f (bound %.3f: %.3f plus 10 %%)\n", dialogue_ratio, dialogue_bound, ratio_set
    printf "8 MiB one-word title, per byte:   %.2f instructions (wc -w: %.2f)\n", program_per_byte, wc_per_byte
    printf "  against wc -w:                  %.3f (bound 0.25)\n", ratio
    printf "64 MiB one-word title, peak RSS:  %.1f MiB = %.2f times the title (bound 2.2)\n", peak_kib / 1024, memory
    failed = 0
    if (dialogue_ratio > dialogue_bound) { print "FAILED: a normal dialogue costs more than 10 % above its cost when the bound was set"; failed = 1 }
    if (ratio > 0.25) { print "FAILED: reading costs more than a quarter of wc -w"; failed = 1 }
    if (memory > 2.2) { print "FAILED: peak memory above 2.2 times the title"; failed = 1 }
    exit failed
}'
