#!/usr/bin/env bash
# run-validators.sh BUNDLE: the VST 3 validators on a built bundle, each under a virtual X
# server of its own (pluginval opens the instrument window in its editor tests):
#   validator -e                                   extensive, no test may fail
#   pluginval --strictness-level 10                tests in their fixed order
#   pluginval --strictness-level 10 --randomise    shuffled order and values, for each seed
# The folder holding `pluginval` and `validator` is $QUONDA_VALIDATORS, else ../shared/validators
# beside the repository; without one the validators are skipped. A failing run prints
# pluginval's failed checks (or the validator's failed tests) and the script fails.
set -euo pipefail
bundle=$1
here=$(cd "$(dirname "$0")/.." && pwd)

if [[ -n "${QUONDA_VALIDATORS:-}" ]]; then
    validators=$QUONDA_VALIDATORS
    for tool in pluginval validator; do
        [[ -x "$validators/$tool" ]] || { echo "run-validators.sh: no $tool in QUONDA_VALIDATORS=$validators" >&2; exit 1; }
    done
elif [[ -x "$here/../shared/validators/pluginval" && -x "$here/../shared/validators/validator" ]]; then
    validators=$here/../shared/validators
else
    echo "Skipping the VST 3 validators: no ../shared/validators beside the repository and QUONDA_VALIDATORS unset."
    exit 0
fi

# The three seeds that once failed the state test after the editor tests, and three more.
seeds=(0x1 0x4d2 0x7f2da1 0x2a 0x51ed 0xc0ffee)

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
failed=0

# run NAME CHECK COMMAND...: runs the command under xvfb-run into a log, prints its wall
# time, and on failure the lines that CHECK picks from the log.
run() {
    local name=$1 check=$2; shift 2
    local log="$logs/run.log" start status=0 ms
    start=$(date +%s%N)
    xvfb-run -a -s "-screen 0 2560x1800x24" "$@" >"$log" 2>&1 || status=$?
    ms=$(( ($(date +%s%N) - start) / 1000000 ))
    if "$check" "$log" "$status"; then
        printf 'validators: %-50s passed in %d.%d s\n' "$name" $((ms / 1000)) $((ms % 1000 / 100))
    else
        printf 'validators: %-50s FAILED (exit %d) after %d.%d s\n' "$name" "$status" $((ms / 1000)) $((ms % 1000 / 100))
        failed=1
    fi
}

# Steinberg's validator ends with "Result: N tests passed, M tests failed".
steinbergPassed() {
    local log=$1 status=$2
    if [[ $status -eq 0 ]] && grep -Eq '^Result: [0-9]+ tests passed, 0 tests failed' "$log"; then
        return 0
    fi
    grep -E '^Result:|\[Failed\]|ERROR' "$log" | head -n 40 || tail -n 20 "$log"
    return 1
}

# pluginval prints each failed check as "!!! ..." and ends with SUCCESS or FAILURE.
pluginvalPassed() {
    local log=$1 status=$2
    if [[ $status -eq 0 ]] && [[ "$(tail -n 1 "$log")" == SUCCESS ]]; then
        return 0
    fi
    grep -e '!!!' "$log" || tail -n 20 "$log"
    return 1
}

# pluginval stops a run that prints nothing for --timeout-ms (30 s by default); its editor
# automation test runs about 10 s quietly, far longer on a loaded machine, so the limit is
# only a hang guard here.
pluginval=("$validators/pluginval" --strictness-level 10 --timeout-ms 300000)

run "validator -e" steinbergPassed "$validators/validator" -e "$bundle"
run "pluginval 10, fixed order" pluginvalPassed "${pluginval[@]}" --validate "$bundle"
for seed in "${seeds[@]}"; do
    run "pluginval 10, --randomise --random-seed $seed" pluginvalPassed \
        "${pluginval[@]}" --randomise --random-seed "$seed" --validate "$bundle"
done

[[ $failed -eq 0 ]] || { echo "validators: a run failed" >&2; exit 1; }
