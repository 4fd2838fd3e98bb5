#!/usr/bin/env bash
# Installs what is missing, builds the Release build in build/ and runs the main job.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh build -DCMAKE_BUILD_TYPE=Release
scripts/main-job.sh build
