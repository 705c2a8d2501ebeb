#!/usr/bin/env bash
# The committed arenas, build list and map list are what tools/arenas.py
# writes, so an edit of the generator is never half committed.
set -euo pipefail
python3 tools/arenas.py --check
echo "arenas_generated: ok"
