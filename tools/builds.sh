# Sourced by the scripts that build (run-tests.sh, run-main.sh,
# make-gallery.sh), with $root set to the repository: one way to configure
# each build folder, so that any of them can go on with a folder that another
# one made, and one way to take a screenshot of the running saver.

# Optimised as the release is, with line tables only (-g1): enough for the
# backtraces of a crash or a sanitizer report, and the builds take about a
# sixth less time than with full debug information. The release's programs
# are stripped, so they are the same bytes either way.
build_options=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
    "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")

# configure_native [CMAKE ARGS...]: build/native, g++.
configure_native() {
    cmake -S "$root" -B "$root/build/native" "${build_options[@]}" "$@"
}

# configure_windows win32|win64: build/win32 (mingw-w64 i686) or build/win64
# (x86_64), which compare their render tool with the native one and, for the
# 64-bit one, start the 32-bit installer under WoW64.
configure_windows() {
    local arch=$1 cpu=i686
    local extra=(-DVIRESKA_NATIVE_RENDER="$root/build/native/render/vireska-render")
    if [ "$arch" = win64 ]; then
        cpu=x86_64
        extra+=(-DVIRESKA_WIN32_INSTALLER="$root/build/win32/installer/installer.exe")
    fi
    cmake -S "$root" -B "$root/build/$arch" "${build_options[@]}" \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-$cpu.cmake" "${extra[@]}"
}

# saver_screenshot SAVER PNG SECONDS [SETTINGS [ROLE]]: runs SAVER /s (or
# with ROLE's switch; "settings": no switch, the settings dialog) under Wine
# on a virtual display, with SETTINGS (printf escapes) as its settings file if
# given, and writes the screen after SECONDS to PNG. Fails without a picture.
saver_screenshot() {
    rm -f "$2"
    # shellcheck disable=SC2016
    bash "$root/tools/with-wine.sh" bash -c '
        [ -z "$4" ] || printf "$4" >"$WINEPREFIX/drive_c/windows/vireska.ini"
        if [ "$5" = settings ]; then wine "$1" >/dev/null 2>&1 </dev/null & else wine "$1" "$5" >/dev/null 2>&1 </dev/null & fi
        sleep "$3"
        import -window root "$2"' _ "$1" "$2" "$3" "${4:-}" "${5:-/s}"
    [ -s "$2" ] || { echo "no screenshot was taken" >&2; return 1; }
}
