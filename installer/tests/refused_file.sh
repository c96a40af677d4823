#!/usr/bin/env bash
# Runs the installer tests of a system directory whose vireska.exe refuses
# every write and its deletion, as a running program's file does on Windows:
# the file is made immutable (chattr +i, which the platform refuses as access
# denied even for root). The mark is removed on every way out.
# Usage: refused_file.sh RUNNER TEST_PROGRAM ARGS...
set -u
runner=$1 program=$2
shift 2
file="$WINEPREFIX/drive_c/windows/system32/vireska.exe"
cleanup() {
    chattr -i "$file" 2>/dev/null
    rm -f "$file"
}
trap cleanup EXIT
printf 'an older vireska.exe' >"$file"
chattr +i "$file" || { echo "chattr +i $file failed: this file system cannot refuse writes"; exit 1; }
"$runner" "$program" "$@" --gtest_filter='*Refuse*'
