#!/usr/bin/env bash
# The main job: installs what is missing, builds everything and the release
# archives (out/vireska-3.3.0-win64.zip and out/vireska-3.3.0-win32.zip, with
# out/SHA256SUMS), and
# runs the real 64-bit saver (vireska.scr /s) under Wine, with a fresh private
# Wine prefix. On the user's display it runs until a key, a click or a quick
# mouse movement ends it; where there is no display it runs on a virtual one
# for a few seconds and leaves a screenshot in out/.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

bash tools/install-deps.sh
# shellcheck source=tools/builds.sh
source tools/builds.sh
echo "building ..."
configure_native >/dev/null
cmake --build build/native -j 2 >/dev/null
for build in win32 win64; do
    configure_windows "$build" >/dev/null
    cmake --build "build/$build" -j 2 >/dev/null
done
mkdir -p out
# The release archives, one per architecture: installer.exe (which carries
# vireska.scr) and the user's README; the same commit always gives the same bytes.
rm -f out/vireska-*.zip out/SHA256SUMS
for build in win32 win64; do
    cmake --build "build/$build" --target release_archive >/dev/null
    cp "build/$build/release/"vireska-*-"$build".zip out/
    echo "release archive for $build Windows: $(ls "$root"/out/vireska-*-"$build".zip)"
done
(cd out && sha256sum vireska-*.zip >SHA256SUMS)
echo "their checksums: $root/out/SHA256SUMS"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    echo "running the saver on $DISPLAY: a key, a click or moving the mouse ends it"
    VIRESKA_USE_DISPLAY=1 bash tools/with-wine.sh tools/wine-run.sh build/win64/Main/vireska.scr /s
    echo "the saver has ended"
else
    shot="$root/out/vireska-saver.png"
    saver_screenshot "$root/build/win64/Main/vireska.scr" "$shot" 6
    echo "no display here: the saver ran for a few seconds on a virtual one; its screenshot is $shot"
fi
