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

# shellcheck source=tools/builds.sh
source tools/builds.sh

summary=()
suite_pids=()  # the test suites running in the background
step() {  # step NAME CMD...: runs CMD, records its time, stops the run on failure
    local name=$1 start=$SECONDS
    shift
    echo "==> $name"
    if "$@"; then
        summary+=("ok      $(printf '%4d' $((SECONDS - start))) s  $name")
    else
        summary+=("FAILED  $(printf '%4d' $((SECONDS - start))) s  $name")
        printf '%s\n' "${summary[@]}"
        # Each suite still running ends its programs, displays and prefix.
        [ ${#suite_pids[@]} -eq 0 ] || kill -TERM "${suite_pids[@]}" 2>/dev/null
        wait
        exit 1
    fi
}

# The packages of the builds first; those of the tests (Wine, the X servers,
# clang) download and install while the builds run.
step "packages for the builds" bash tools/install-deps.sh native windows
mkdir -p build
bash tools/install-deps.sh tests >build/packages.log 2>&1 &
packages_pid=$!

# What runs when, on a machine of two cores: the builds one after the other,
# each with both cores; then the tests under Wine, which mostly wait for
# windows, pictures and processes, and beside them the sanitizer build and
# its tests. (Starting the 32-bit suite during the 64-bit build made that
# build twice as long and the whole run longer.)
step "native: configure" configure_native
# The benchmarks are built too (not run), in the native and the 64-bit build.
step "native: build" cmake --build build/native -j 2 --target all vireska_benches
step "native: tests" ctest --test-dir build/native --output-on-failure -j 2
step "windows 32-bit: configure" configure_windows win32
step "windows 32-bit: build" cmake --build build/win32 -j 2
step "windows 64-bit: configure" configure_windows win64
step "windows 64-bit: build" cmake --build build/win64 -j 2 --target all vireska_benches
tests_packages() {
    local status=0
    wait "$packages_pid" || status=$?
    cat build/packages.log
    return $status
}
step "packages for the tests (the rest of their time)" tests_packages

# wine_suite ARCH: the tests of build/ARCH under Wine, in the background; the
# 32-bit programs on 32-bit Windows (a win32 prefix), the 64-bit ones on
# 64-bit Windows, each suite on displays and prefixes of its own.
wine_suite() {
    env WINEARCH=$1 bash tools/with-wine.sh ctest --test-dir "build/$1" --output-on-failure -j 4 \
        >"build/$1/wine-tests.log" 2>&1 &
    suite_pids+=($!)
    echo "==> windows ${1#win}-bit: tests under Wine started (build/$1/wine-tests.log)"
}
# Stopped from outside: each suite ends its programs, displays and prefix.
trap 'kill -TERM "${suite_pids[@]}" 2>/dev/null; exit 130' INT TERM
wine_suite win32
wine_suite win64

step "sanitizers and fuzzing: configure" env CC=clang CXX=clang++ \
    cmake -S . -B build/fuzz "${build_options[@]}" -DVIRESKA_FUZZ=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=TRUE
step "sanitizers and fuzzing: build" cmake --build build/fuzz -j 2
step "sanitizers and fuzzing: tests" ctest --test-dir build/fuzz --output-on-failure -j 2

wine_suites() {
    local arch status=0
    for arch in win32 win64; do
        if wait "${suite_pids[0]}"; then
            echo "--- windows ${arch#win}-bit: passed"
        else
            echo "--- windows ${arch#win}-bit: FAILED"
            status=1
        fi
        suite_pids=("${suite_pids[@]:1}")
        sed 's/^/    /' "build/$arch/wine-tests.log"
    done
    return $status
}
step "windows 32-bit and 64-bit: tests under Wine (the rest of their time)" wine_suites

printf '%s\n' "${summary[@]}"
echo "all tests passed in $((SECONDS / 60)) min $((SECONDS % 60)) s"
