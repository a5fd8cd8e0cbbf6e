#!/usr/bin/env bash
# Times `swatchery image thumbs` on each file of a hostile folder covering every reader (written
# by bench/HostileImages.cpp into BUILD/bench-hostile), one process per file: wall seconds and
# peak resident memory (/usr/bin/time -v), against the goals of 1 s and 64 MB plus four times the
# picture the file's data can fill. Prints the files worst first by memory against their bound.
#   bench/hostile-thumbs.sh [--size WxH]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${SWATCHERY_BENCH_BUILD:-build}
size=56x56
[[ "${1:-}" == --size ]] && size=$2
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j 6 --target swatchery hostile_images -- --no-print-directory >/dev/null
dir=$build/bench-hostile
rm -rf "$dir"
"$build/bin/hostile_images" "$dir"

printf '%-34s %9s %8s %9s %9s  %s\n' file bytes seconds "peak MB" "bound MB" verdict
while read -r name fillable sparse; do
  file=$dir/$name
  out=$( { /usr/bin/time -v "$build/bin/swatchery" image thumbs "$file" --size "$size" >/dev/null; } 2>&1 )
  wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' <<<"$out" |
         awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; printf "%.2f", s }')
  kb=$(sed -n 's/.*Maximum resident set size (kbytes): //p' <<<"$out")
  awk -v n="$name" -v b="$(stat -c %s "$file")" -v w="$wall" -v kb="$kb" -v f="$fillable" \
      -v sparse="$sparse" 'BEGIN {
        mb = kb / 1024; bound = 64 + 4 * f / 1048576
        verdict = (w <= 1 && mb <= bound) ? "ok" : (sparse == 1 ? "over (valid sparse file)" : "OVER")
        printf "%-34s %9d %8.2f %9.1f %9.1f  %s\t%.4f\n", n, b, w, mb, bound, verdict, mb / bound
      }'
done < "$dir/manifest.txt" | sort -t $'\t' -k2 -rn | cut -f1
