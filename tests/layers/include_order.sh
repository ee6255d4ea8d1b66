#!/bin/sh
# Fails when a file of a lower layer includes a header of a higher one.
# Order: model < shell < modelling < {formats, view} < uv < app; formats and
# view do not include each other. Plug-ins include only the plug-in header
# and their own files.
# Usage: include_order.sh <source root>
root=${1:-.}
rank() {
    case $1 in
        model) echo 0 ;; shell) echo 1 ;; modelling) echo 2 ;;
        formats | view) echo 3 ;; uv) echo 4 ;; app) echo 5 ;; *) echo -1 ;;
    esac
}
bad=0
for dir in "$root"/src/*/; do
    layer=$(basename "$dir")
    own=$(rank "$layer")
    [ "$own" -ge 0 ] || continue
    for file in "$dir"*.h "$dir"*.cpp; do
        [ -f "$file" ] || continue
        grep -o '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z_]*/' "$file" |
            sed 's/.*"\(.*\)\//\1/' | sort -u |
            while read -r used; do
                theirs=$(rank "$used")
                [ "$theirs" -ge 0 ] || continue
                if [ "$theirs" -gt "$own" ] ||
                    { [ "$theirs" -eq "$own" ] && [ "$used" != "$layer" ]; }; then
                    echo "${file#"$root"/} ($layer) includes $used/"
                fi
            done
    done
done >"${TMPDIR:-/tmp}/include_order.$$"
for file in "$root"/plugins/*/*.c "$root"/plugins/*/*.cpp "$root"/plugins/*/*.h; do
    [ -f "$file" ] || continue
    grep -H '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z_]*/' "$file" |
        sed "s|^$root/||" >>"${TMPDIR:-/tmp}/include_order.$$"
done
if [ -s "${TMPDIR:-/tmp}/include_order.$$" ]; then
    cat "${TMPDIR:-/tmp}/include_order.$$"
    bad=1
fi
rm -f "${TMPDIR:-/tmp}/include_order.$$"
exit $bad
