#!/usr/bin/env bash
# Builds the release build and starts the editor; arguments go to the editor.
set -euo pipefail
cd "$(dirname "$0")"
source ./tools.sh
kdw_install "${KDW_PACKAGES[@]}"
kdw_build_release
exec build/bin/KDW32 "$@"
