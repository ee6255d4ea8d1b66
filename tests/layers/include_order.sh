#!/bin/sh
# Fails when a file of a lower layer includes a header of a higher one.
# Order: model < shell < modelling < {formats, view} < uv < app; formats and
# view do not include each other. Plug-ins include only the plug-in header
# and their own files.
# Usage: include_order.sh <source root>
# One awk pass over every file: a process per file and include made the
# check take half a minute.
root=${1:-.}
src_files=$(ls "$root"/src/*/*.h "$root"/src/*/*.cpp 2>/dev/null)
plugin_files=$(ls "$root"/plugins/*/*.c "$root"/plugins/*/*.cpp "$root"/plugins/*/*.h 2>/dev/null)
# shellcheck disable=SC2086
awk -v root="$root/" '
    BEGIN {
        rank["model"] = 0; rank["shell"] = 1; rank["modelling"] = 2
        rank["formats"] = 3; rank["view"] = 3; rank["uv"] = 4; rank["app"] = 5
        bad = 0
    }
    FNR == 1 {
        name = substr(FILENAME, length(root) + 1)
        plugin = (name ~ /^plugins\//)
        split(name, part, "/")
        layer = part[2]
        delete seen
    }
    /^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z_]*\// {
        if (plugin) {
            print name ":" $0
            bad = 1
            next
        }
        if (!(layer in rank)) next
        used = $0
        sub(/^[^"]*"/, "", used)
        sub(/\/.*/, "", used)
        if (!(used in rank) || (used in seen)) next
        seen[used] = 1
        if (rank[used] > rank[layer] || (rank[used] == rank[layer] && used != layer)) {
            print name " (" layer ") includes " used "/"
            bad = 1
        }
    }
    END { exit bad }
' $src_files $plugin_files
