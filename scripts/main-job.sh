#!/usr/bin/env bash
# The main job: installs the plug-in bundle into ~/.vst3 and shows what a host sees.
set -euo pipefail
build=$1
bundle="$build/Velmora Quonda.vst3"
if [ -d "$bundle" ]; then
    mkdir -p "$HOME/.vst3"
    rm -rf "$HOME/.vst3/Velmora Quonda.vst3"
    cp -r "$bundle" "$HOME/.vst3/"
    echo "Installed $HOME/.vst3/Velmora Quonda.vst3"
    if [ -x "$build/bin/quonda-host" ]; then
        "$build/bin/quonda-host" info "$HOME/.vst3/Velmora Quonda.vst3"
    fi
    if [ -x "$build/bin/quonda-host" ] && [ -x "$build/bin/make-demo-loop" ]; then
        "$build/bin/make-demo-loop" "$build/demo-loop.wav"
        "$build/bin/quonda-host" render "$HOME/.vst3/Velmora Quonda.vst3" --sample "$build/demo-loop.wav" \
            --grid 8 --notes "0:36,0.5:37,1:38,1.5:39" --seconds 2.5 --out "$build/demo-render.wav"
        echo "Rendered $build/demo-render.wav"
    fi
else
    echo "No plug-in bundle yet; the tools in $build/bin:"
    ls "$build/bin"
fi
