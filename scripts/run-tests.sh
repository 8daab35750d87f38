#!/bin/sh
# Runs the test suite inside a private session bus with an unlocked secret service, so the
# password store is the real one.
set -e
BUILD_DIR=${1:-build}
exec dbus-run-session -- sh -c '
  echo -n "throwaway-test-keyring" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || true
  cd "$0" && ctest --output-on-failure --timeout 600 -j2
' "$BUILD_DIR"
