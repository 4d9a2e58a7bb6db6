#!/usr/bin/env bash
# Measures what huge answers cost the program, and fails when a bound is missed.
#
# usage: bench/huge-answers.sh PROGRAM
#
# Needs valgrind (callgrind counts instructions, the same on every run of the
# same binary) and GNU time (/usr/bin/time, for the peak resident memory).
# Instructions per byte leave out the cost of a whole normal dialogue, so that
# start-up does not count as reading.
set -euo pipefail

# A normal dialogue's instructions before huge answers were made cheap
# (Debian 12, x86-64): the dialogue must not cost more than that.
dialogue_before=1935917

program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

answers='Notturni Chopin 60 19.99 7 Live Band 72.25 15.5 3 1'
# One-word title of SIZE MiB, then the remaining answers.
make_input() {
    { head -c "$(($1 * 1024 * 1024))" /dev/zero | tr '\0' T
      printf '\nAnonimo 45.5 20 10 %s\n' "$answers"; } >"$2"
}
# Instructions that COMMAND... spends reading the file INPUT.
instructions() {
    local input=$1
    shift
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" <"$input" 2>&1 >/dev/null |
        sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}

printf 'Canzoni\nAnonimo\n45.5\n20\n10\n%s\n' "$answers" | tr ' ' '\n' >"$work/normal"
make_input 8 "$work/title8"
make_input 64 "$work/title64"
title_bytes=$((8 * 1024 * 1024))

dialogue=$(instructions "$work/normal" "$program")
program_big=$(instructions "$work/title8" "$program")
wc_small=$(LC_ALL=C.UTF-8 instructions "$work/normal" wc -w)
wc_big=$(LC_ALL=C.UTF-8 instructions "$work/title8" wc -w)
peak_kib=$(/usr/bin/time -f %M "$program" <"$work/title64" 2>&1 >/dev/null | tail -n 1)

awk -v dialogue="$dialogue" -v program_big="$program_big" -v wc_small="$wc_small" \
    -v wc_big="$wc_big" -v bytes="$title_bytes" -v peak_kib="$peak_kib" -v dialogue_before="$dialogue_before" 'BEGIN {
    program_per_byte = (program_big - dialogue) / bytes
    wc_per_byte = (wc_big - wc_small) / bytes
    ratio = program_per_byte / wc_per_byte
    memory = peak_kib / (64 * 1024)
    printf "normal 16-answer dialogue:        %d instructions (bound %d)\n", dialogue, dialogue_before
    printf "8 MiB one-word title, per byte:   %.2f instructions (wc -w: %.2f)\n", program_per_byte, wc_per_byte
    printf "  against wc -w:                  %.3f (bound 0.25)\n", ratio
    printf "64 MiB one-word title, peak RSS:  %.1f MiB = %.2f times the title (bound 2.2)\n", peak_kib / 1024, memory
    failed = 0
    if (ratio > 0.25) { print "FAILED: reading costs more than a quarter of wc -w"; failed = 1 }
    if (memory > 2.2) { print "FAILED: peak memory above 2.2 times the title"; failed = 1 }
    if (dialogue > dialogue_before) { print "FAILED: a normal dialogue costs more than before"; failed = 1 }
    exit failed
}'
