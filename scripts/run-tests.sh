#!/bin/sh
# Runs the test suite inside a private session bus with an unlocked secret service, so the
# password store is the real one. The keyring lives in a throwaway directory: nothing touches the
# user's own keyring, and every run starts from an empty one.
set -e
BUILD_DIR=${1:-build}
KEYRING_HOME=$(mktemp -d)
trap 'rm -rf "$KEYRING_HOME"' EXIT
mkdir -p "$KEYRING_HOME/data" "$KEYRING_HOME/runtime"
chmod 700 "$KEYRING_HOME/runtime"
export XDG_DATA_HOME="$KEYRING_HOME/data" XDG_RUNTIME_DIR="$KEYRING_HOME/runtime"
dbus-run-session -- sh -c '
  echo -n "throwaway-test-keyring" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || true
  cd "$0" && ctest --output-on-failure --timeout 600 -j2
' "$BUILD_DIR"
