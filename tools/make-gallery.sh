#!/usr/bin/env bash
# Makes the README's pictures: docs/screenshot.png, the real 64-bit saver
# (vireska.scr /s) under Wine on a virtual display a few seconds after its
# start, docs/monitors-0.png to -2.png, the same on a desk of two monitors in
# each mode of "Monitors", docs/monitor-presets.png, that desk with a
# different preset on each monitor, docs/dialog.png, the settings dialog,
# and docs/gallery.png, a contact sheet of the 37 factory presets drawn
# by the render tool (each as the saver reads it once the dialog has picked
# it) after enough steps to show its character, with their names. Installs
# what is missing and builds what it needs.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

bash tools/install-deps.sh
# shellcheck source=tools/builds.sh
source tools/builds.sh
configure_native >/dev/null
cmake --build build/native --target vireska-render >/dev/null
configure_windows win64 >/dev/null
cmake --build build/win64 --target vireska >/dev/null
render=build/native/render/vireska-render
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p docs

# The gallery: every preset from the same step, drawn until its lines have
# gone round the ring twice (600 steps at least, so that presets that never
# erase pile up), 200 x 150 pixels each, seven to a row.
tiles=()
while read -r number name; do
    lines=$("$render" --preset "$number" --settings | sed -n 's/^LinZahl=//p')
    steps=$((2 * lines + 100 > 600 ? 2 * lines + 100 : 600))
    png="$work/$(printf '%02d' "$number").png"
    "$render" --preset "$number" --start 100000 --size 200x150 --steps "$steps" --png "$png" >/dev/null
    tiles+=(-label "$name" "$png")
done < <("$render" --list-presets)
montage -font DejaVu-Sans -pointsize 11 -fill white -background black "${tiles[@]}" \
    -tile 7x -geometry +4+4 "$work/gallery.png"
convert "$work/gallery.png" -strip -colors 96 "PNG8:docs/gallery.png"

# The screenshot: the saver resuming at a fixed step, half size.
shot="$work/screen.png"
saver_screenshot "$root/build/win64/Main/vireska.scr" "$shot" 8 '[Vireska Settings]\r\ncontinue=1\r\ncontinueat=123400\r\n'
convert "$shot" -resize 50% -strip -colors 96 "PNG8:docs/screenshot.png"

# The saver on a desk of two monitors (1024x768 and 800x600 right of it),
# with the settings SETTINGS (printf escapes), half size, into PNG.
two_monitors() {
    VIRESKA_MONITORS=2 saver_screenshot "$root/build/win64/Main/vireska.scr" "$shot" 8 "$1"
    # Below the second monitor the X screen goes on where no monitor shows it.
    convert "$shot" -fill black -draw "rectangle 1024,600 1823,767" -resize 50% -strip -colors 96 "PNG8:$2"
}
# Each mode of "Monitors", from the same step.
for mode in 0 1 2; do
    two_monitors "[Vireska Settings]\\r\\ncontinue=1\\r\\ncontinueat=123400\\r\\nMonitors=$mode\\r\\n" "docs/monitors-$mode.png"
done
# A different preset on each monitor: a rotation of two presets, each
# resuming at the same step.
two_monitors "[Vireska Settings]\\r\\nRotation=1\\r\\nMonitorPresets=1\\r\\ncontinue=1\\r\\n[Presets]\\r\\nSet0=The Sun,0,200,15,100,2,1,0,15,15,\\r\\nSet1=Universe,0,312,12,20,1,1,1,15,15,\\r\\n[Vireska Rotation]\\r\\nPosition0=The Sun,123400\\r\\nPosition1=Universe,123400\\r\\n" \
    docs/monitor-presets.png

# The settings dialog as a fresh Windows user first sees it, its first page
# saying what Windows will do, cut from the black screen around it.
saver_screenshot "$root/build/win64/Main/vireska.scr" "$shot" 6 "" settings
convert "$shot" -trim +repage -strip -colors 96 "PNG8:docs/dialog.png"
ls -l docs/gallery.png docs/screenshot.png docs/monitors-*.png docs/monitor-presets.png docs/dialog.png
