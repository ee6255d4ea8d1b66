#!/bin/sh
# with_xvfb.sh SCREEN COMMAND [ARG...]: runs COMMAND with DISPLAY set to a
# fresh Xvfb server and ends the server after it; SCREEN is a colour depth
# in bits (a screen of 1280x1024) or WIDTHxHEIGHTxDEPTH;
# the status is COMMAND's. The server chooses its own free display number
# and writes it to a pipe (-displayfd), so several runs can start at once
# without racing for a number, and nothing is left in the temporary folder.
set -u
case $1 in
*x*) screen=$1 ;;
*) screen=1280x1024x$1 ;;
esac
shift
fifo_dir=$(mktemp -d "${TMPDIR:-/tmp}/with_xvfb.XXXXXX") || exit 1
mkfifo "$fifo_dir/display"
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset \
    3>"$fifo_dir/display" 2>"$fifo_dir/log" &
server=$!
# A test that runs out of time is ended with TERM: its server ends too.
trap 'kill "$server" 2>/dev/null' EXIT
trap 'exit 143' TERM INT
read -r number <"$fifo_dir/display"
if [ -z "$number" ]; then
    cat "$fifo_dir/log" >&2
    rm -rf "$fifo_dir"
    echo "with_xvfb.sh: Xvfb did not start" >&2
    exit 1
fi
rm -rf "$fifo_dir"
DISPLAY=:$number "$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
trap - EXIT
exit $status
