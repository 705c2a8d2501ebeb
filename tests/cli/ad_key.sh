#!/usr/bin/env bash
# The ad network's application key is checked when CMake configures: nine
# lower-case hexadecimal characters pass and become the generated header,
# anything else stops the configure step with a message.
set -euo pipefail
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
check() {  # key, 0 (accepted) or 1 (refused)
  if cmake -DRARAVEDU_AD_APP_KEY="$1" -P "$OLDPWD/cmake/AdAppKey.cmake" >out 2>&1; then got=0; else got=1; fi
  [ "$got" = "$2" ] || { echo "key '$1': expected $2, got $got"; cat out; exit 1; }
  if [ "$2" = 1 ]; then grep -q "9 lower-case hexadecimal" out || { cat out; exit 1; }; fi
}
check 0123abcde 0
grep -q '"0123abcde"' generated/services/AdAppKey.h
for bad in 7B3E91D0A 0123456789 0123abcd 0123abcdg "0123 abcd" ""; do
  check "$bad" 1
done
