#!/usr/bin/env bash
# Checks the release archive of a cross build: made twice, it is the same
# bytes; it holds exactly the installer (which carries the saver) and the
# README in one folder, with the built installer's bytes; the programs are
# small, import only system libraries, and carry their version resources.
# Usage: check_package.sh BUILD_DIR NAME OBJDUMP RUNNER VERSION_INFO
set -uo pipefail
build=$1 name=$2 objdump=$3 runner=$4 version_info=$5
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

"$here/make-archive.sh" "$build" "$name" "$work/a" >/dev/null || exit 1
sleep 1  # a second later: a time taken from the clock would show
"$here/make-archive.sh" "$build" "$name" "$work/b" >/dev/null || exit 1
cmp -s "$work/a/$name.zip" "$work/b/$name.zip" || fail "two archives of the same build differ"

mkdir "$work/out"
(cd "$work/out" && cmake -E tar xf "$work/a/$name.zip")
listed=$(cd "$work/out" && find . | sort | tr '\n' ' ')
[ "$listed" = ". ./$name ./$name/README.txt ./$name/installer.exe " ] || fail "archive holds: $listed"
dir="$work/out/$name"
cmp -s "$dir/installer.exe" "$build/installer/installer.exe" || fail "installer.exe is not the built one"
# The saver is checked as the installer carries it (the installer's tests
# install it and compare it with the built one) and as built.
cp "$build/Main/vireska.scr" "$dir/vireska.scr"

# Sizes: the saver at most 500 KB (400 KB until a different preset on each
# monitor, with a drawing thread for each, brought the 32-bit build just past
# it; 450 KB until the user's copy of the settings file came to be read and
# written through the handle it was checked by, with the program's own rules
# of the profile service, about 45 KB; the runtime's wide strings alone
# would add 36 KB more); the installer, which only calls the platform, at
# most 40 KB besides the saver it carries. (It was 16 KB while the installer
# only copied; removing, the Apps & Features entry, ending and restarting the
# running programs and the reports of failures made it about 17 KB; the
# check of its own file, the replacement of all files or none and the
# programs of other sessions about 26 KB, and with what followed 32 KB;
# telling the program's windows from others' by their process's file, the
# check of the token a program is started with and of a signature at the end
# of its own file, and the registry's texts of any length, about 36 KB. A
# runtime linked in by mistake would add far more than what is left.)
saver_size=$(stat -c %s "$dir/vireska.scr")
installer_size=$(stat -c %s "$dir/installer.exe")
while read -r file limit; do
    size=$(stat -c %s "$dir/$file")
    [ "$size" -le "$limit" ] || fail "$file is $size bytes, more than $limit"
    echo "$file: $size bytes"
done <<SIZES
vireska.scr 512000
installer.exe $((saver_size + 40960))
SIZES

# The sizes the README gives are the sizes as they are: within 5 % for the
# saver of this build's architecture, within 2 KB for the installer's own part.
readme=$(tr -s '\n ' '  ' <"$here/../README.md")
pattern='vireska\.scr about ([0-9]+) KB 64-bit and ([0-9]+) KB 32-bit; installer\.exe about ([0-9]+) KB besides'
if [[ "$readme" =~ $pattern ]]; then
    case "$name" in *win64*) said=${BASH_REMATCH[1]} ;; *) said=${BASH_REMATCH[2]} ;; esac
    own=$(((installer_size - saver_size + 512) / 1024))
    kb=$(((saver_size + 512) / 1024))
    [ $((said * 100)) -ge $((kb * 95)) ] && [ $((said * 100)) -le $((kb * 105)) ] ||
        fail "the README says vireska.scr is about $said KB; it is $kb KB"
    [ $((BASH_REMATCH[3] - own)) -le 2 ] && [ $((own - BASH_REMATCH[3])) -le 2 ] ||
        fail "the README says installer.exe is about ${BASH_REMATCH[3]} KB besides the saver; it is $own KB"
else
    fail "the README gives no sizes of the programs"
fi

# Imports: system libraries only, and of those only what each program calls.
while read -r file allowed; do
    dlls=$("$objdump" -p "$dir/$file" | sed -n 's/^\s*DLL Name: //p' | tr 'a-z' 'A-Z' | sort | tr '\n' ' ')
    for dll in $dlls; do
        case " $allowed " in *" $dll "*) ;; *) fail "$file imports $dll" ;; esac
    done
    echo "$file imports: $dlls"
done <<'IMPORTS'
vireska.scr ADVAPI32.DLL COMCTL32.DLL GDI32.DLL KERNEL32.DLL MSVCRT.DLL SHELL32.DLL USER32.DLL
installer.exe ADVAPI32.DLL KERNEL32.DLL SHELL32.DLL USER32.DLL
IMPORTS

# Version resources, as the platform's version API reads them.
version_of() { $runner "$version_info" "$dir/$1" | tr -d '\r'; }
want_saver='fixed FileVersion=3.2.0.0
fixed ProductVersion=3.2.0.0
FileDescription=Vireska Screen Saver with Murmura(TM) technology
FileVersion=3, 3, 0, 0
InternalName=vireska
OriginalFilename=vireska.scr
ProductName=Vireska
ProductVersion=3, 3, 0, 0'
want_installer='fixed FileVersion=3.2.0.0
fixed ProductVersion=3.2.0.0
FileDescription=Vireska Screen Saver installer
FileVersion=3, 3, 0, 0
InternalName=installer
OriginalFilename=installer.exe
ProductName=Vireska
ProductVersion=3, 3, 0, 0'
[ "$(version_of vireska.scr)" = "$want_saver" ] || fail "version of vireska.scr: $(version_of vireska.scr | tr '\n' '|')"
[ "$(version_of installer.exe)" = "$want_installer" ] || fail "version of installer.exe: $(version_of installer.exe | tr '\n' '|')"

[ "$failures" -eq 0 ] && echo "ok: $name.zip"
[ "$failures" -eq 0 ]
