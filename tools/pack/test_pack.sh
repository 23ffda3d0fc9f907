#!/bin/sh
# Builds a pack from a small folder with the pack tool, lists it back and
# compares the listing; then checks that bad input gives an error.
set -eu
tool=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/packtool.XXXXXX")
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/data/Images" "$work/data/text"
printf 'hello\n' > "$work/data/a.txt"
printf 'hello hello hello hello hello hello hello hello' > "$work/data/text/Long.TXT"
# A GIF header of 32 x 16: the table carries image sizes.
printf 'GIF89a\040\000\020\000' > "$work/data/Images/Icon.gif"

"$tool" "$work/data" "$work/out/game.pak" > /dev/null
"$tool" --list "$work/out/game.pak" > "$work/list.txt"
cat > "$work/expected.txt" <<'LIST'
a.txt stored 6 6
Images/Icon.gif stored 10 10 32x16
text/Long.TXT zlib 17 47
LIST
diff "$work/expected.txt" "$work/list.txt"

"$tool" --store "$work/data" "$work/stored.pak" > /dev/null
"$tool" --list "$work/stored.pak" | grep -q '^text/Long.TXT stored 47 47$'

# Errors: a missing folder, a damaged pack, bad options.
if "$tool" "$work/none" "$work/x.pak" 2> /dev/null; then exit 1; fi
printf 'MVPX0000' > "$work/bad.pak"
if "$tool" --list "$work/bad.pak" 2> /dev/null; then exit 1; fi
if "$tool" --level 12 "$work/data" "$work/x.pak" 2> /dev/null; then exit 1; fi
echo "pack tool: ok"
