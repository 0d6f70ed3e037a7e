#!/usr/bin/env bash
# Two builds of the command line side by side on the picture-sequence exports (gray Targa, PNG, drawing
# sequence) of 499 frames of 724x576 line drawings, each into a fresh folder, taking turns; prints the
# medians and the ratio second / first. For a change's effect: build the commit before it elsewhere and
# give both programs.
#   bench/sequence_two_builds.sh FIRST-CLI SECOND-CLI [RUNS]
set -euo pipefail
first=$1 second=$2 runs=${3:-9}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

ffmpeg -v error -f lavfi -i "color=c=white:s=724x576:r=25:d=19.96,drawbox=x='t*20':y=100:w=80:h=80:color=black:t=3,drawgrid=w=100:h=100:t=1:c=black" \
    -c:v ffv1 "$work/lines.mkv"
"$second" new "$work/lines.anm" --size 720x576 "$work/lines.mkv" >/dev/null

microseconds() { local s e; s=$(date +%s%N); "$@" >/dev/null 2>&1; e=$(date +%s%N); echo $(((e - s) / 1000)); }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
for format in gray png vdw; do
    : >"$work/first.txt"; : >"$work/second.txt"
    for _ in $(seq "$runs"); do
        for side in first second; do
            rm -rf "$work/out" && mkdir "$work/out"
            program=$first; [ "$side" = second ] && program=$second
            microseconds "$program" export "$work/lines.anm" --format "$format" --folder "$work/out" >>"$work/$side.txt"
        done
    done
    a=$(median <"$work/first.txt") b=$(median <"$work/second.txt")
    echo "$format: first $a us, second $b us, second / first $(echo "scale=2; $b / $a" | bc)"
done
