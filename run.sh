#!/usr/bin/env bash
# Builds the release build and starts the editor; arguments go to the editor.
set -euo pipefail
cd "$(dirname "$0")"
source ./tools.sh
kdw_install "${KDW_PACKAGES[@]}"
kdw_build_release
if [ -x build/bin/KDW32 ]; then
  exec build/bin/KDW32 "$@"
else
  echo "The engine and its libraries are built in build/bin; the editor program KDW32 is not part of the build yet."
fi
