#!/usr/bin/env bash
# The Windows installer under Wine: a silent install into a folder of the
# test's own, the program and its licences there, the Start-menu entries
# (the first starting the program capped at 30 frames a second, as the
# Linux desktop entry does), a run of the installed program, and a silent
# uninstall that takes it all away again.
#   installer_test.sh INSTALLER ZIP
# WINEPREFIX and WINEDEBUG come from the environment.
set -euo pipefail
installer=$1 zip=$2
fail() { echo "installer_test: $*" >&2; exit 1; }

dir="$WINEPREFIX/drive_c/spiral-installer-test"
rm -rf "$dir"
wine "$installer" /S '/D=C:\spiral-installer-test' </dev/null
for f in spiral.exe README.txt Uninstall.exe licences/spiral.txt licences/libpng.txt \
         licences/giflib.txt licences/zlib.txt licences/mingw-w64-runtime.txt \
         licences/gcc-runtime.txt licences/terminus-font.txt; do
  [[ -f "$dir/$f" ]] || fail "$f was not installed"
done
# The zip holds the same files in a folder of its name.
listed=$(unzip -Z1 "$zip" | grep -v '/$' | sed 's|^[^/]*/||' | sort)
installed=$(cd "$dir" && find . -type f ! -name Uninstall.exe | sed 's|^\./||' | sort)
[[ "$listed" == "$installed" ]] || fail "the zip holds $listed, the installer $installed"

menu=$(find "$WINEPREFIX/drive_c" -path '*Start Menu/Programs/Spiral*' -name 'Spiral.lnk' | head -1)
[[ -n "$menu" ]] || fail "no Start-menu entry"
# A shell link keeps its arguments and paths as UTF-16 text.
python3 - "$menu" "$(dirname "$menu")" <<'PY' || fail "the Start-menu entries are wrong"
import os, sys
def text(path):
    data = open(path, "rb").read()
    # Its strings start at even or odd offsets.
    return "".join(data[i:].decode("utf-16-le", "ignore") for i in (0, 1)) + data.decode("latin-1")
capped = text(sys.argv[1])
assert "--fps 30" in capped, "the entry does not cap the rate"
assert "spiral.exe" in capped, "the entry does not start spiral.exe"
names = sorted(os.listdir(sys.argv[2]))
assert any("fast as it goes" in n for n in names), names
assert "--fps" not in text(os.path.join(sys.argv[2], next(n for n in names if "fast as it goes" in n)))
PY

shot="$dir/shot.png"
wine "$dir/spiral.exe" --headless --count 7 --frames 3 --screenshot 'C:\spiral-installer-test\shot.png' \
  </dev/null || fail "the installed program did not run"
[[ -s "$shot" ]] || fail "the installed program left no screenshot"
rm -f "$shot"

# _?= has the uninstaller run from where it is, and be waited for.
wine "$dir/Uninstall.exe" /S '_?=C:\spiral-installer-test' </dev/null
[[ ! -e "$dir/spiral.exe" && ! -e "$dir/licences" ]] || fail "the uninstall left the program"
[[ ! -e "$menu" ]] || fail "the uninstall left the Start-menu entry"
rm -rf "$dir"
echo "installer_test: installed, ran and uninstalled"
