#!/usr/bin/env bash
# Measures the command line's streamed export against its peers, in one run, medians of alternating
# runs: gray Targa export of 499 frames of 724x576 line drawings against `cp -r` of the same files,
# `tamblin-cli info` on the file, and the time and peak memory of every export format and AVI encoder and
# of info at 724x576 and 1448x1152 (some minutes: Microsoft Video 1 alone takes 65 s).
#   bench/stream_export.sh TAMBLIN-CLI [RUNS]
set -euo pipefail
cli=$1 runs=${2:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 499 frames of a grid and a moving square, as line drawings are: mostly white paper.
ffmpeg -v error -f lavfi -i "color=c=white:s=724x576:r=25:d=19.96,drawbox=x='t*20':y=100:w=80:h=80:color=black:t=3,drawgrid=w=100:h=100:t=1:c=black" \
    -c:v ffv1 "$work/lines.mkv"
"$cli" new "$work/lines.anm" --size 720x576 "$work/lines.mkv"
"$cli" new "$work/large.anm" --size 1444x1152 "$work/lines.mkv"
mkdir "$work/ref" && "$cli" export "$work/lines.anm" --format gray --folder "$work/ref" 2>/dev/null

seconds() { local s e; s=$(date +%s.%N); "$@" >/dev/null 2>&1; e=$(date +%s.%N); echo "$e - $s" | bc; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
: >"$work/export.txt"; : >"$work/cp.txt"; : >"$work/info.txt"
for _ in $(seq "$runs"); do
    rm -rf "$work/out" "$work/copy" && mkdir "$work/out"
    seconds "$cli" export "$work/lines.anm" --format gray --folder "$work/out" >>"$work/export.txt"
    seconds cp -r "$work/ref" "$work/copy" >>"$work/cp.txt"
    seconds "$cli" info "$work/lines.anm" >>"$work/info.txt"
done
e=$(median <"$work/export.txt") c=$(median <"$work/cp.txt") i=$(median <"$work/info.txt")
echo "gray Targa export of 499 frames 724x576: $e s; cp -r of the same files: $c s; ratio $(echo "scale=2; $e / $c" | bc)"
echo "info: $i s"
# Every format, and every AVI encoder of the codecs command but Cinepak (185 s for the smaller size alone),
# at both sizes.
codecs=$("$cli" codecs | cut -f1 | grep -vx cinepak)
for f in lines large; do
    for codec in $codecs; do
        rm -rf "$work/out" && mkdir "$work/out"
        /usr/bin/time -f "$f: avi $codec export %e s, peak %M KB" "$cli" export "$work/$f.anm" --format avi \
            --codec "$codec" --folder "$work/out" 2>&1 >/dev/null | tail -1
    done
    for format in mp4 webm gif png gray color vdw; do
        rm -rf "$work/out" && mkdir "$work/out"
        /usr/bin/time -f "$f: $format export %e s, peak %M KB" "$cli" export "$work/$f.anm" --format "$format" \
            --folder "$work/out" 2>&1 >/dev/null | tail -1
    done
    /usr/bin/time -f "$f: info peak %M KB" "$cli" info "$work/$f.anm" 2>&1 >/dev/null | tail -1
done
