#!/usr/bin/env bash
# Sets everything up, builds, starts the local service double and opens the app against it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
./build/fake_service/quillora-fake-service --port 8787 &
service=$!
trap 'kill $service 2>/dev/null || true' EXIT
if [ -x build/host/src/shell/quillora-desktop ]; then
  ./build/host/src/shell/quillora-desktop
else
  echo "The service double runs on http://127.0.0.1:8787/ (the window comes with the shell)."
  wait $service
fi
