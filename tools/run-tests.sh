#!/usr/bin/env bash
# The test command: installs what is missing, then builds and tests
#   build/native  g++: unit tests, the render tool's tests
#   build/fuzz    clang with ASan and UBSan: the unit tests again, and the
#                 fuzz harnesses for a bounded run
#   build/win32   mingw-w64 i686, build/win64 mingw-w64 x86_64: the same tests
#                 as Windows programs, under Wine on a private display and a
#                 fresh 32-bit or 64-bit prefix, plus the comparison of the
#                 Windows render tool with the native one
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

bash tools/install-deps.sh
# shellcheck source=tools/builds.sh
source tools/builds.sh

summary=()
step() {  # step NAME CMD...: runs CMD, records its time, stops the run on failure
    local name=$1 start=$SECONDS
    shift
    echo "==> $name"
    if "$@"; then
        summary+=("ok      $(printf '%4d' $((SECONDS - start))) s  $name")
    else
        summary+=("FAILED  $(printf '%4d' $((SECONDS - start))) s  $name")
        printf '%s\n' "${summary[@]}"
        exit 1
    fi
}

step "native: configure" configure_native
step "native: build" cmake --build build/native -j 2
step "native: tests" ctest --test-dir build/native --output-on-failure -j 2

step "sanitizers and fuzzing: configure" env CC=clang CXX=clang++ \
    cmake -S . -B build/fuzz "${build_options[@]}" -DVIRESKA_FUZZ=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=TRUE
step "sanitizers and fuzzing: build" cmake --build build/fuzz -j 2
step "sanitizers and fuzzing: tests" ctest --test-dir build/fuzz --output-on-failure -j 2

step "windows 32-bit: configure" configure_windows win32
step "windows 32-bit: build" cmake --build build/win32 -j 2
step "windows 64-bit: configure" configure_windows win64
step "windows 64-bit: build" cmake --build build/win64 -j 2
# The tests that share the display and the Windows directory run one at a
# time; the desks of several monitors, each with an X server and a prefix of
# its own, run beside them. The 32-bit programs on 32-bit Windows (a win32
# prefix), the 64-bit ones on 64-bit Windows. The two suites run side by side,
# each on its own displays and prefixes: their tests mostly wait for windows,
# pictures and processes, so together they take as long as one alone.
wine_suites() {
    local arch pids=() status=0
    for arch in win32 win64; do
        env WINEARCH=$arch bash tools/with-wine.sh ctest --test-dir build/$arch --output-on-failure -j 2 \
            >"build/$arch/wine-tests.log" 2>&1 &
        pids+=($!)
    done
    # Stopped from outside: each suite ends its programs, displays and prefix.
    trap 'kill -TERM "${pids[@]}" 2>/dev/null; exit 130' INT TERM
    for arch in win32 win64; do
        if wait "${pids[0]}"; then
            echo "--- windows ${arch#win}-bit: passed"
        else
            echo "--- windows ${arch#win}-bit: FAILED"
            status=1
        fi
        pids=("${pids[@]:1}")
        sed 's/^/    /' "build/$arch/wine-tests.log"
    done
    return $status
}
step "windows 32-bit and 64-bit: tests under Wine" wine_suites

printf '%s\n' "${summary[@]}"
echo "all tests passed"
