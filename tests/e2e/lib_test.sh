#!/usr/bin/env bash
# The end-to-end helpers themselves: a wait gives up at once, with the program's output, when a
# watched program has died; a wait for a condition returns as soon as it holds; a failed script
# shows what its programs said, and its private folder goes.
source "$SOURCE_DIR/tests/e2e/lib.sh"

# run_script TEXT: runs TEXT as an end-to-end script of its own (this script's folder is $OUTER there); its status, output and the time it
# took (ms) are left in RUN_STATUS, $WORK/run.out, $WORK/run.err and RUN_MS.
run_script() {
    local t0
    t0=$(date +%s%N)
    RUN_STATUS=0
    OUTER=$WORK bash -c "source \"\$SOURCE_DIR/tests/e2e/lib.sh\"; echo \"\$WORK\" >'$WORK/run.work'; $1" \
        >"$WORK/run.out" 2>"$WORK/run.err" || RUN_STATUS=$?
    RUN_MS=$((($(date +%s%N) - t0) / 1000000))
}

[ "$LANG" = C.UTF-8 ] && [ "$LC_ALL" = C.UTF-8 ] && [ -z "${LANGUAGE+set}" ] || fail "the locale is not set"

# A program that dies while a window is awaited: the wait ends at once, not after its 30 s.
run_script 'start_app dying sh -c "echo started; echo cannot go on >&2; exit 3"; wid=$(wait_window "^never$" 30); echo "got $wid"'
[ "$RUN_STATUS" = 1 ] || fail "status $RUN_STATUS after a dead program"
[ "$RUN_MS" -lt 10000 ] || fail "the wait went on for $RUN_MS ms after the program died"
grep -q '^FAIL: dying (pid [0-9]*) has ended unexpectedly' "$WORK/run.err" || fail "no message: $(cat "$WORK/run.err")"
grep -qx 'cannot go on' "$WORK/run.err" || fail "the program's output was not shown: $(cat "$WORK/run.err")"
grep -q 'got' "$WORK/run.out" && fail "the script went on"
[ ! -e "$(cat "$WORK/run.work")" ] || fail "the private folder was left behind"

# The same for a plain condition, and a program that is allowed to end does not count.
run_script 'start_app quick true; forget_app $APP_PID; start_app dying sh -c "exit 4"; wait_for false 30'
[ "$RUN_STATUS" = 1 ] && [ "$RUN_MS" -lt 10000 ] || fail "wait_for: status $RUN_STATUS after $RUN_MS ms"
grep -q '^FAIL: dying ' "$WORK/run.err" && ! grep -q quick "$WORK/run.err" || fail "wait_for: $(cat "$WORK/run.err")"

# A condition that comes true is seen at once; one that does not makes wait_for return 1 in time.
run_script 'start_app slow sleep 30; echo $APP_PID >"$OUTER/slow.pid"; (sleep 0.2; touch "$WORK/flag") & wait_for "test -e \"\$WORK/flag\"" 20; echo seen
    wait_for false 1 || echo "timed out"
    start_app ends sh -c "sleep 0.2; exit 5"; forget_app $APP_PID; await_exit $APP_PID 5; echo "status $EXIT_STATUS"'
[ "$RUN_STATUS" = 0 ] || fail "status $RUN_STATUS: $(cat "$WORK/run.err")"
[ "$RUN_MS" -lt 5000 ] || fail "the waits took $RUN_MS ms"
[ "$(cat "$WORK/run.out")" = "$(printf 'seen\ntimed out\nstatus 5')" ] || fail "waits: $(cat "$WORK/run.out")"
[ ! -e "$(cat "$WORK/run.work")" ] || fail "the private folder was left behind"
! kill -0 "$(cat "$WORK/slow.pid")" 2>/dev/null || fail "a started program was left running"
echo "e2e lib: all passed"
