#!/usr/bin/env bash
# build.sh DIR [cmake options...]: configures and builds one build tree. The options are
# applied on every run, so that a changed one reaches an existing tree as well.
set -euo pipefail
dir=$1; shift
here=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
else
    echo "build.sh: ccache not found, building without a compiler cache" >&2
fi
cmake -S "$here" -B "$dir" -G Ninja "${launcher[@]}" "$@"
# QUONDA_BUILD_TARGET builds one target instead of all.
cmake --build "$dir" -j "$jobs" ${QUONDA_BUILD_TARGET:+--target "$QUONDA_BUILD_TARGET"}
