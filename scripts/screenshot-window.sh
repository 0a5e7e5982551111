#!/usr/bin/env bash
# A picture of the document window with a fixture form, for a person to look at.
# Usage: scripts/screenshot-window.sh [out.png] [program]
#   out.png  where the picture goes (default: build/screenshot-window.png)
#   program  the zefo2007 binary to run (default: builds build/release/bin/zefo2007)
# Environment: FORM=<SYMBOL> opens that built-in definition (e.g. FORM=PIT37_12)
# instead of the fixture form.
# Needs Xvfb, xwd and ImageMagick's convert (apt-get install xvfb x11-apps imagemagick).
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-build/screenshot-window.png}"
program="${2:-}"
if [[ -z "$program" ]]; then
    cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEFO_BUILD_TESTS=OFF >/dev/null
    cmake --build build/release --target zefo2007 >/dev/null
    program=build/release/bin/zefo2007
fi
for tool in Xvfb xwd python3; do
    command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done
converter="$(command -v magick || command -v convert-im6 || command -v convert || true)"
[[ -n "$converter" ]] || { echo "missing: ImageMagick" >&2; exit 1; }

work="$(mktemp -d)"
trap 'kill "${app:-}" "${xvfb:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

# The fixture form of the window tests, packed as a definition container.
python3 - "tests/fixtures/window/MAIN_1.txt" "$work/MAIN_1.AFDef" <<'PY'
import sys, zlib
text = open(sys.argv[1], encoding="utf-8").read().replace("\n", "\r\n")
def record(payload, name):
    stored = zlib.compress(payload, 9)
    crc = (~zlib.crc32(stored)) & 0xFFFFFFFF
    head = b"\xfe\xfe\xfeF3I_TextZ_V_1.0.0 %s %d %d \n" % (name, len(stored), crc)
    return head + stored
image = b"\xff\xff\xffF3I_V_1.0.0 ZRZUT \n"
image += record(b".INF_V_1.0.0##\r\ninfo\r\n", b"R1")
image += record(b".DIG_V_1.0.0#U=0#D=2007-01-15##\r\n" + text.encode("cp1250"), b"R2")
image += b"\xfd\xfd\xfdF3I_" + b"2".rjust(8, b"0")
open(sys.argv[2], "wb").write(image)
PY

definition="$work/MAIN_1.AFDef"
if [[ -n "${FORM:-}" ]]; then
    [[ "$FORM" =~ ^[A-Za-z0-9_]+$ ]] || { echo "bad form symbol: $FORM" >&2; exit 1; }
    definition="$FORM.AFDef"
fi

display=":$((90 + RANDOM % 400))"
Xvfb "$display" -screen 0 1100x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
sleep 1
# Settings go to the private folder, never the user's.
HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" DISPLAY="$display" QT_QPA_PLATFORM=xcb \
    "$program" "-F=$definition" >/dev/null 2>&1 &
app=$!
sleep 4
# The author's window opens at start-up over the document window; it is not in the picture.
if command -v xdotool >/dev/null; then
    DISPLAY="$display" xdotool search --name '^Od autora$' windowunmap >/dev/null 2>&1 || true
    sleep 0.5
fi
mkdir -p "$(dirname "$out")"
xwd -root -display "$display" -silent | "$converter" xwd:- "$out"
echo "$out"
