#!/usr/bin/env bash
# What can be checked of the Android project without the Android SDK and
# NDK: the manifest and the Gradle files agree with each other and with the
# game, and the CMake lists say clearly what is missing when the Android
# build is configured without the NDK or without the libraries' sources.
set -euo pipefail
root=$(pwd)
python3 - "$root" <<'PY'
import pathlib, re, sys
import xml.etree.ElementTree as ET
root = pathlib.Path(sys.argv[1])
app = root / "android/app"
A = "{http://schemas.android.com/apk/res/android}"
manifest = ET.parse(app / "src/main/AndroidManifest.xml").getroot()
gradle = (app / "build.gradle").read_text()
app_id = re.search(r"applicationId '([^']+)'", gradle).group(1)
namespace = re.search(r"namespace '([^']+)'", gradle).group(1)
store_id = re.search(r'storeAppId = "([^"]+)"',
                     (root / "src/platform/app/Application.h").read_text()).group(1)
assert app_id == store_id == namespace, (app_id, store_id, namespace)
gl = [f for f in manifest.iter("uses-feature") if f.get(A + "glEsVersion")]
assert gl and gl[0].get(A + "glEsVersion") == "0x00030000", "OpenGL ES 3.0 is required"
activities = manifest.findall("application/activity")
assert len(activities) == 1, activities
act = activities[0]
assert act.get(A + "screenOrientation") == "portrait"
assert act.get(A + "exported") == "true"
launcher = act.find("intent-filter")
assert launcher.find("action").get(A + "name") == "android.intent.action.MAIN"
assert launcher.find("category").get(A + "name") == "android.intent.category.LAUNCHER"
name = act.get(A + "name")
java = app / "src/main/java" / (name.replace(".", "/") + ".java")
source = java.read_text()
assert f"package {name.rsplit('.', 1)[0]};" in source, java
assert "extends SDLActivity" in source, "the activity is SDL's"
label = manifest.find("application").get(A + "label")
strings = ET.parse(app / "src/main/res/values/strings.xml").getroot()
assert label == "@string/app_name" and strings.find("string[@name='app_name']").text == "Raravedu"
# The native side: SDL loads libmain.so, built from the repository's CMake lists.
assert re.search(r'path "\$\{repo\}/CMakeLists.txt"', gradle) and "file('../..')" in gradle
assert "targets 'main'" in gradle
assert "add_library(main SHARED" in (root / "cmake/Android.cmake").read_text()
assert 'from("${repo}/assets")' in gradle and (root / "assets/build.json").is_file()
print(f"android: manifest and Gradle files agree ({app_id}, {name}, portrait, GLES 3.0)")
PY

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
expect_failure() {  # name, text the message must hold, cmake arguments...
  local name=$1 text=$2
  shift 2
  if cmake -S "$root" -B "$dir/$name" "$@" >"$dir/$name.log" 2>&1; then
    echo "android: configuring $name should have failed"
    exit 1
  fi
  if ! tr '\n' ' ' <"$dir/$name.log" | tr -s ' ' | grep -q "$text"; then
    echo "android: configuring $name failed without saying '$text':"
    cat "$dir/$name.log"
    exit 1
  fi
  echo "android: $name: says '$text'"
}
expect_failure no-ndk "needs the NDK's toolchain file" -DRARAVEDU_ANDROID_DEPS="$dir/deps"
expect_failure missing-ndk "Could not find toolchain file.*android.toolchain.cmake" \
  -DCMAKE_TOOLCHAIN_FILE="$dir/ndk/build/cmake/android.toolchain.cmake"
# As the NDK's toolchain would set it, without the sources.
mkdir -p "$dir/deps/SDL2"
expect_failure no-sources "missing:.*$dir/deps/bullet3/src/btBulletDynamicsCommon.h.*See android/README.md" \
  -DANDROID=ON -DRARAVEDU_ANDROID_DEPS="$dir/deps"
echo "android: ok"
