#!/usr/bin/env bash
# The Windows zip and installer under wine:
#   package_test.sh PACKAGE_DIR WORK   (WINEPREFIX set, its server running)
# the zip holds the program, its bitmaps and a README with Windows line ends,
# and the program runs from it; the program and the installer carry the icon
# and the version; the installer installs silently into Program
# Files\Lumaris with a Start-menu entry and an Add/Remove Programs entry; the
# installed program runs headless; the silent uninstaller removes all three.
set -euo pipefail
packages=$1 work=$2
fail() { echo "package test: $*" >&2; exit 1; }
zip=$(echo "$packages"/lumaris-*-win64.zip)
setup=$(echo "$packages"/lumaris-*-win64-setup.exe)
[ -f "$zip" ] && [ -f "$setup" ] || fail "no zip or installer in $packages"
name=$(basename "$zip" .zip)
rm -rf "$work"
mkdir -p "$work"

unzip -q "$zip" -d "$work"
# The program and the installer carry the ship icon and the build's version.
version=${name#lumaris-}
version=${version%-win64}
for exe in "$work/$name/lumaris.exe" "$setup"; do
  resources=$(x86_64-w64-mingw32-windres -J coff -i "$exe" -O rc)
  grep -q 'RT_GROUP_ICON' <<<"$resources" || fail "$(basename "$exe") has no icon"
  grep -qF "VALUE \"ProductVersion\", \"$version\"" <<<"$resources" || fail "$(basename "$exe") lacks version $version"
done
listed=$(cd "$work/$name" && ls | LC_ALL=C sort | tr '\n' ' ')
[ "$listed" = "README.txt Test1.BMP Test2.BMP lumaris.exe " ] || fail "the zip holds: $listed"
readme=$work/$name/README.txt
[ "$(grep -c $'\r$' "$readme")" -eq "$(wc -l <"$readme")" ] || fail "README.txt has lines without CRLF"
wine "$work/$name/lumaris.exe" --headless --frames 5 >"$work/zip-run.out" 2>&1 ||
  fail "the program from the zip failed: $(cat "$work/zip-run.out")"

folder="$WINEPREFIX/drive_c/Program Files/Lumaris"
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Lumaris.lnk"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Lumaris'
registered() { wine reg query "$key" /v UninstallString >/dev/null 2>&1; }
wine "$setup" /S || fail "the installer failed"
for file in lumaris.exe Test1.BMP Test2.BMP README.txt Uninstall.exe; do
  [ -f "$folder/$file" ] || fail "$file was not installed"
done
[ -f "$menu" ] || fail "no Start-menu entry"
registered || fail "not listed in Add/Remove Programs"
wine 'C:\Program Files\Lumaris\lumaris.exe' --headless --frames 5 >"$work/installed-run.out" 2>&1 ||
  fail "the installed program failed: $(cat "$work/installed-run.out")"

# The silent uninstaller runs from a copy in the temporary folder and returns
# at once; the folder is the last thing it removes.
wine 'C:\Program Files\Lumaris\Uninstall.exe' /S || fail "the uninstaller failed"
for _ in $(seq 200); do [ -e "$folder" ] || break; sleep 0.1; done
[ ! -e "$folder" ] || fail "left behind in Program Files\\Lumaris: $(ls "$folder")"
[ ! -e "$menu" ] || fail "the Start-menu entry is left behind"
! registered || fail "still listed in Add/Remove Programs"
echo "package test: the zip ran; the installer installed, ran and uninstalled without a trace"
