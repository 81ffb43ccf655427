#!/usr/bin/env bash
# Installs a build into a staging folder (DESTDIR) and checks the installed
# tree as a desktop user meets it:
#   - the desktop entry passes desktop-file-validate;
#   - with the installed MIME package and desktop entry in a private
#     XDG_DATA_HOME, xdg-mime gives a VAMAS example (by its name, and by its
#     first line without one) the VAMAS type, handled by the desktop entry;
#   - the installed program, with nothing set but a private home, starts
#     offscreen on an installed example, copies its shipped settings into the
#     home's XDG data folder and writes its profile under the XDG config folder;
#   - started again, it reads the user's copy (which now starts its command
#     server) and draws a picture through the installed print module;
#   - its options answer without a display (--help, --version; an unknown
#     option exits 2 with the usage on standard error), and a SIGTERM ends it
#     while a start-up message waits and while a document changed through
#     the command server is open, leaving the file on disk as it was;
#   - the installed tree is the same after the runs as before.
#     .ci/check_install.sh build/release
set -euo pipefail

build=${1:?usage: check_install.sh BUILD_FOLDER}
work=$(mktemp -d)
program_pid=
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "check_install: $*" >&2
  exit 1
}

stage=$work/stage
DESTDIR=$stage cmake --install "$build" --prefix /usr >/dev/null
root=$stage/usr
example=$root/share/quorxps/examples/SiO2-on-Si.vms
[ -f "$example" ] || fail "no installed example at $example"

desktop-file-validate "$root/share/applications/quorxps.desktop"

share=$work/xdg-data
mkdir -p "$share/mime/packages" "$share/applications"
cp "$root/share/mime/packages/quorxps.xml" "$share/mime/packages/"
cp "$root/share/applications/quorxps.desktop" "$share/applications/"
update-mime-database "$share/mime" 2>/dev/null
update-desktop-database "$share/applications"
cp "$example" "$work/no-extension"
for file in "$example" "$work/no-extension"; do
  type=$(env -i PATH=/usr/bin:/bin HOME="$work" XDG_DATA_HOME="$share" xdg-mime query filetype "$file")
  [ "$type" = application/x-vamas ] || fail "xdg-mime gives $file the type '$type'"
done
handler=$(env -i PATH=/usr/bin:/bin HOME="$work" XDG_DATA_HOME="$share" xdg-mime query default application/x-vamas)
[ "$handler" = quorxps.desktop ] || fail "VAMAS files open with '$handler'"

before=$(cd "$stage" && find . -type f -exec sha256sum {} + | sort)

# A private home, and nothing else set.
home=$work/home
mkdir -p "$home"
run() {
  env -i PATH=/usr/bin:/bin HOME="$home" QT_QPA_PLATFORM=offscreen "$root/bin/quorxps" "$@"
}
# The same in the background, with program_pid the program's own (env runs it in its place).
start() {
  env -i PATH=/usr/bin:/bin HOME="$home" QT_QPA_PLATFORM=offscreen "$root/bin/quorxps" "$@" &
  program_pid=$!
}
run --quit-when-ready "$example" || fail "the installed program did not start on $example"
copy=$home/.local/share/QuorXPS
cmp -s "$root/share/quorxps/QuorXPS.DEF/ParameterFile.txt" "$copy/QuorXPS.DEF/ParameterFile.txt" ||
  fail "the shipped settings were not copied into $copy"
grep -qF "File1=$example" "$home/.config/QuorXPS/QuorXPS.ini" || fail "no profile under $home/.config"

# The user's copy starts the command server; through it, the example is
# processed and its page drawn as a picture by the print module.
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
printf 'server port number = %s\r\nserver allow quit\r\n' "$port" >>"$copy/QuorXPS.DEF/ParameterFile.txt"
# Sends each line to the command server of the program started last (QUIT
# last, without waiting for a reply); fails, printing the replies, unless
# each is answered OK.
serve() {
  python3 - "$port" "$@" <<'EOF'
import socket, sys, time
port, lines = int(sys.argv[1]), sys.argv[2:]
for _ in range(300):
    try:
        sock = socket.create_connection(("127.0.0.1", port), timeout=60)
        break
    except OSError:
        time.sleep(0.1)
else:
    sys.exit("no command server on port %d" % port)
stream = sock.makefile("rwb")
replies = [stream.readline().decode().rstrip("\r\n")]
for line in lines:
    stream.write(line.encode() + b"\r\n")
    stream.flush()
    if line != "QUIT":
        replies.append(stream.readline().decode().rstrip("\r\n"))
if replies[1:] != ["OK"] * len(replies[1:]):
    sys.exit("\n".join(replies))
EOF
}
cp "$example" "$home/sample.vms"
cp "$example" "$home/template.vms"
start "$home/sample.vms"
# A page without tiles: the picture is the print module's work all the same.
printf '1\r\n\r\nno_tiles: 0\r\n' >"$home/page.tff"
serve NEW_BATCH_SET "LOAD_TEMPLATE $home/template.vms" "APPLY $home/sample.vms" "LOAD_TFF $home/page.tff" \
  "FPRINT $home/page.svg" QUIT || fail "the program did not serve the settings of the user's copy"
[ -s "$home/page.svg" ] || fail "FPRINT drew no picture"
wait "$program_pid" || fail "the program ended with an error"
program_pid=

# Options, without a display.
bare() {
  env -i PATH=/usr/bin:/bin HOME="$home" "$root/bin/quorxps" "$@"
}
[ "$(bare --version)" = "QuorXPS 0.1" ] || fail "--version printed '$(bare --version)'"
bare --help | grep -q '^usage: quorxps ' || fail "--help printed no usage"
status=0
bare --no-such-option >"$work/out" 2>"$work/err" || status=$?
[ "$status" = 2 ] && [ ! -s "$work/out" ] && grep -q '^usage: quorxps ' "$work/err" ||
  fail "an unknown option gave exit status $status and '$(cat "$work/out" "$work/err")'"

# A SIGTERM ends the program at once: it is sent once the program has been
# up for two seconds, waiting on something a person would answer.
stops_on_term() {
  local what=$1 pid=$2 n
  sleep 2
  kill -TERM "$pid" 2>/dev/null || fail "$what: the program ended before the SIGTERM"
  for n in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || { wait "$pid" || true; return 0; }
    sleep 0.1
  done
  kill -KILL "$pid"
  fail "$what: a SIGTERM did not end the program within 10 s"
}
# The message of a file that cannot be opened.
start "$home/no-such-file.vms"
stops_on_term "start-up message" "$program_pid"
program_pid=
# A document changed through the command server and not saved: no question
# keeps the program, and the file on disk is as it was.
cp "$example" "$home/changed.vms"
sum=$(sha256sum <"$home/changed.vms")
start
serve "OPEN_VAMASFILE $home/changed.vms" "PROC_VAMASFILE X $home/changed.vms" ||
  fail "the command server did not change the document"
stops_on_term "a changed document" "$program_pid"
program_pid=
[ "$(sha256sum <"$home/changed.vms")" = "$sum" ] || fail "the changed document's file was written at the SIGTERM"
after=$(cd "$stage" && find . -type f -exec sha256sum {} + | sort)
[ "$before" = "$after" ] || fail "the installed tree changed: $(diff <(echo "$before") <(echo "$after") | head -5)"
echo "check_install: the installed tree works"
