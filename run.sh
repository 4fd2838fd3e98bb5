#!/usr/bin/env bash
# Installs what is missing, builds the Release build in build/ and runs the main job:
#   ./run.sh [LOOP]   renders out/demo.wav from LOOP (default: the project's own drum loop)
set -euo pipefail
loop=""
if [ $# -ge 1 ]; then
    loop=$(realpath "$1")
fi
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh build -DCMAKE_BUILD_TYPE=Release
scripts/main-job.sh build "$loop"
