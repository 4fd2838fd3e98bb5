#!/usr/bin/env bash
# build.sh DIR [cmake options...]: configures (once) and builds one build tree.
set -euo pipefail
dir=$1; shift
here=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
if [ ! -f "$dir/CMakeCache.txt" ]; then
    launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    cmake -S "$here" -B "$dir" -G Ninja "${launcher[@]}" "$@"
fi
# QUONDA_BUILD_TARGET builds one target instead of all.
cmake --build "$dir" -j "$jobs" ${QUONDA_BUILD_TARGET:+--target "$QUONDA_BUILD_TARGET"}
