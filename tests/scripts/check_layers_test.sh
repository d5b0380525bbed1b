#!/usr/bin/env bash
# check_layers_test.sh CHECK: runs the layer check CHECK on small trees made
# here, and fails unless it passes the clean one and names every fault of
# the others.
set -u
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# tree NAME: a two-layer tree (low → high) where high includes low.
tree() {
  local root=$work/$1
  mkdir -p "$root/docs" "$root/src/low" "$root/src/high"
  printf '# Layers\n\nlow → high\n\nA paragraph per layer.\n' >"$root/docs/architecture.md"
  printf '#pragma once\n' >"$root/src/low/low.h"
  printf '#include "low/low.h"\nint high() { return 0; }\n' >"$root/src/high/high.cpp"
  printf 'int low() { return 0; }\n' >"$root/src/low/low.cpp"
  cat >"$root/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(Fixture LANGUAGES CXX)
add_library(low STATIC src/low/low.cpp)
add_library(high STATIC src/high/high.cpp)
target_link_libraries(high PUBLIC low)
CMAKE
  echo "$root"
}

# expect STATUS PATTERN ARGS...: the check ends with STATUS and, for a
# failure, says something matching PATTERN.
expect() {
  local status=$1 pattern=$2
  shift 2
  local out
  out=$("$check" "$@" 2>&1)
  local got=$?
  if [[ $got -ne $status ]] || ! grep -qE -- "$pattern" <<<"$out"; then
    echo "FAILED: check-layers $* ended $got (wanted $status), output:" >&2
    echo "$out" >&2
    failures=$((failures + 1))
  fi
}

clean=$(tree clean)
expect 0 "reaches only down: low → high" "$clean"

upward=$(tree upward)
printf '#include "high/high.h"\n' >>"$upward/src/low/low.cpp"
expect 1 "src/low/low.cpp:2: low includes a higher layer" --no-graph "$upward"

stray=$(tree stray)
mkdir -p "$stray/src/extra"
expect 1 "src/extra: not a layer" --no-graph "$stray"

unordered=$(tree unordered)
printf '# Layers\n\nNo line of names here.\n' >"$unordered/docs/architecture.md"
expect 2 "no line of layer names" --no-graph "$unordered"

linked=$(tree linked)
printf 'target_link_libraries(low PUBLIC high)\n' >>"$linked/CMakeLists.txt"
expect 1 "low \(low\) links a higher layer: high \(high\)" "$linked"
expect 1 "refer to each other: (low -> high -> low|high -> low -> high)" "$linked"

exit $((failures > 0))
