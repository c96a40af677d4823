#!/usr/bin/env bash
# A log-off, restart or shut-down while the full-screen saver runs. Wine's
# `wineboot --end-session` sends the prefix's top-level windows
# WM_QUERYENDSESSION and WM_ENDSESSION and then ends their processes, as
# Windows does: the saver stores its position before it goes, so that the
# next run resumes there. Usage: end_session.sh SAVER
set -u
saver=$1
ini="$WINEPREFIX/drive_c/windows/vireska.ini"
pid=""
# The saver ends on every way out, so that no test after this one finds it.
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null; rm -f "$ini"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
command -v xwininfo >/dev/null || fail "xwininfo not found (x11-utils; run tools/install-deps.sh)"
saver_window() { xwininfo -root -tree 2>/dev/null | grep -q '"VireskaSForm"'; }

# Resuming from 0: "continueat" is in the file only once the saver stored it.
printf '[Vireska Settings]\r\nmsDelay=20\r\ncontinue=1\r\n' >"$ini"
wine "$saver" /s >/dev/null 2>&1 </dev/null &
pid=$!
for _ in $(seq 150); do saver_window && break; sleep 0.1; done
saver_window || fail "no saver window within 15 s"
wine wineboot --end-session >/dev/null 2>&1 </dev/null
for _ in $(seq 150); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "the saver still runs 15 s after the end of the session"
stored=$(tr -d '\r' <"$ini" | sed -n 's/^continueat=//p')
[ -n "$stored" ] || fail "the position was not stored: $(tr -d '\r' <"$ini" | tr '\n' ' ')"
echo "the end of the session stored continueat=$stored"
