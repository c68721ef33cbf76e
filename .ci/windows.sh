#!/usr/bin/env bash
# CI stage: cross-build velkflame.scr for x86_64 and i686 Windows, check what
# each file needs and carries, then run the x86_64 one under Wine
# (tests/win32/e2e.sh). The i686 one is built and checked only: these machines
# cannot run 32-bit Windows programs.
# Prints one line per check and a last line 'N passed, N failed'; exits
# non-zero if any check failed.
set -u
cd "$(dirname "$0")/.."

passed=0
failed=0

check() # NAME COMMAND...
{
    local name=$1
    shift
    if "$@"; then
        passed=$((passed + 1)); echo "ok   $name"
    else
        failed=$((failed + 1)); echo "FAIL $name"
    fi
}

# cross_build ARCH DIR: configure and build with cmake/mingw-ARCH.cmake.
cross_build()
{
    mkdir -p "$2"
    cmake -S . -B "$2" -DCMAKE_TOOLCHAIN_FILE="cmake/mingw-$1.cmake" >"$2/configure.log" 2>&1 &&
        cmake --build "$2" -j2 >"$2/build.log" 2>&1 ||
        { tail -30 "$2/configure.log" "$2/build.log" 2>/dev/null; return 1; }
    # Warnings count as failures: the code is kept -Wall -Wextra -Wpedantic clean.
    if grep -q "warning:" "$2/build.log"; then
        grep "warning:" "$2/build.log"
        return 1
    fi
}

# only_system_dlls PREFIX FILE: linked statically, the program imports nothing
# but Windows' own DLLs.
only_system_dlls()
{
    local dlls extra
    dlls=$("$1-objdump" -p "$2" | awk '/DLL Name:/ {print toupper($3)}' | sort -u)
    extra=$(grep -v -x -E 'KERNEL32.DLL|USER32.DLL|GDI32.DLL|MSVCRT.DLL' <<<"$dlls")
    [ -z "$extra" ] && "$1-objdump" -p "$2" | grep -q "Subsystem.*(Windows GUI)" && return 0
    echo "  imports: $(echo $dlls)"
    return 1
}

# one_icon PREFIX FILE: one icon group holding one 32 × 32 icon of 16 colours.
one_icon()
{
    local rc
    rc=$("$1-windres" -i "$2" -O rc) || return 1
    [ "$(grep -c 'RT_GROUP_ICON' <<<"$rc")" = 1 ] && [ "$(grep -c 'RT_ICON \*/' <<<"$rc")" = 1 ] ||
        { echo "  not one icon group with one icon"; return 1; }
    # The icon's bitmap header: size 40, width 32, height 64 (image and mask), 1 plane, 4 bits.
    grep -q -E '^ +0x28L +, 0x20L +, 0x40L +, 0x40001L' <<<"$rc" ||
        { echo "  the icon is not 32 x 32 in 16 colours"; return 1; }
}

win64=build-win64/src/shell/win32/velkflame.scr
win32=build-win32/src/shell/win32/velkflame.scr

check "x86_64 cross build" cross_build x86_64 build-win64
check "i686 cross build" cross_build i686 build-win32
check "x86_64 imports only system DLLs" only_system_dlls x86_64-w64-mingw32 "$win64"
check "i686 imports only system DLLs" only_system_dlls i686-w64-mingw32 "$win32"
check "x86_64 carries the icon" one_icon x86_64-w64-mingw32 "$win64"
check "i686 carries the icon" one_icon i686-w64-mingw32 "$win32"

if [ -f "$win64" ]; then
    e2e_log=$(mktemp)
    bash tests/win32/e2e.sh "$win64" | tee "$e2e_log"
    read -r e2e_passed e2e_failed < <(awk '/^[0-9]+ passed, [0-9]+ failed$/ {print $1, $3}' "$e2e_log")
    rm -f "$e2e_log"
    passed=$((passed + ${e2e_passed:-0}))
    failed=$((failed + ${e2e_failed:-1}))
else
    failed=$((failed + 1)); echo "FAIL end-to-end tests (no x86_64 program)"
fi

# windows_zip: velkflame-<version>-windows.zip holding both programs and the
# install note, packed by cpack from both builds (cmake/windows-package.cmake).
windows_zip()
{
    cpack --config build-win64/CPackConfig.cmake -B build-win64/package \
        -D "CPACK_INSTALL_CMAKE_PROJECTS=$PWD/build-win64;VelkFlame;ALL;/;$PWD/build-win32;VelkFlame;ALL;/" \
        >build-win64/package.log 2>&1 || { tail -20 build-win64/package.log; return 1; }
    python3 -m zipfile -l build-win64/package/velkflame-*-windows.zip |
        grep -c -E '/(64-bit/velkflame.scr|32-bit/velkflame.scr|INSTALL.txt) ' | grep -q -x 3
}
check "one zip of both programs" windows_zip

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
