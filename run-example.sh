#!/usr/bin/env bash
# Builds the launcher and the packager, packages the example application
# (examples/hello) into one executable and runs it with the given arguments.
set -euo pipefail
cd "$(dirname "$0")"
./install-dependencies.sh linux
log=build/run-example.log
mkdir -p build
if ! { cmake --preset linux-x86_64 && cmake --build --preset linux-x86_64 --target hello_app; } >"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi
exec build/linux-x86_64/examples/hello/hello-app "$@"
