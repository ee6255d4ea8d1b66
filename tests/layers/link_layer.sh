#!/bin/sh
# Links the object files of some layers into a shared library that may
# leave nothing undefined, and prints the symbols the layers above them
# would have to supply.
# Usage: link_layer.sh <name> <c++ driver> <object>... -- <library or flag>...
name=$1
cxx=$2
shift 2
objects=
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    objects="$objects $1"
    shift
done
[ $# -gt 0 ] && shift
out="${TMPDIR:-/tmp}/vorl_layer_$name.$$"
# shellcheck disable=SC2086
"$cxx" -shared -o "$out.so" $objects "$@" -Wl,--no-undefined 2>"$out.log"
status=$?
count=$(sed -n "s/.*undefined reference to \`\(.*\)'.*/\1/p" "$out.log" | sort -u | tee "$out.names" | wc -l)
echo "$name: $count undefined"
sed 's/^/  /' "$out.names"
[ "$status" -eq 0 ] || [ "$count" -gt 0 ] || cat "$out.log"
rm -f "$out.so" "$out.log" "$out.names"
exit "$status"
