#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz-smoke/ and runs each for a
# few seconds over a copy of its corpus: it keeps the clang build compiling and
# gives every parser a short walk beyond its seeds. Any crash, leak or
# sanitizer report fails the script. Usage: scripts/fuzz-smoke.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-4}
jobs=$(nproc)
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
# Only what the fuzz targets link is built, unoptimised and without debug
# information: the instrumented libraries compile in a third of the time of
# the optimised build (build-fuzz/ of the README), and the reports still name
# the functions.
CC=clang CXX=clang++ cmake -S . -B build-fuzz-smoke -G Ninja -DKB_FUZZ=ON -DKB_TESTS=OFF -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG=-O0 "${launcher[@]}" >/dev/null
targets=()
for src in fuzz/*.cpp; do
  targets+=("fuzz_$(basename "$src" .cpp)")
done
cmake --build build-fuzz-smoke -j "$jobs" --target "${targets[@]}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
failed=()
for target in "${targets[@]}"; do
  name=${target#fuzz_}
  corpus="tests/fixtures/fuzz/${name,,}"
  [ -d "$corpus" ] || { echo "$target: no corpus at $corpus"; failed+=("$target"); continue; }
  # New inputs go to the scratch folder; the committed corpus is only read.
  mkdir -p "$work/$name"
  if build-fuzz-smoke/bin/"$target" "$work/$name" "$corpus" -max_total_time="$seconds" -rss_limit_mb=2048 \
      -timeout=20 -artifact_prefix="$work/$name-" >"$work/$name.log" 2>&1; then
    echo "$target: $(grep -Eo 'Done [0-9]+ runs' "$work/$name.log" | tail -n 1)"
  else
    echo "$target: FAILED"
    tail -n 40 "$work/$name.log"
    failed+=("$target")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "Fuzz targets that failed: ${failed[*]}"
  exit 1
fi
