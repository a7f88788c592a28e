#!/usr/bin/env bash
# Runs the map editor benchmark in the real window under a virtual X server.
# Usage: bench/editor_sdl.sh [build folder]   (default: build)
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$top/build}"
cmake --build "$build" --target editor_sdl >/dev/null
# The X11 driver by name: several windows opened one after the other in one
# process find the virtual display reliably that way.
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x1024x24" "$build/editor_sdl"
