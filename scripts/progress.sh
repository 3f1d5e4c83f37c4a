# shellcheck shell=bash
# Sourced by the scripts that run long steps (run.sh, test.sh, install-deps.sh):
#   run_step WHAT LOG COMMAND...
# runs COMMAND with everything it prints going to LOG alone, and shows meanwhile that it works:
# ninja's count of the build ("[212/419]") when LOG holds one, else LOG's last line, with the
# time so far. On a terminal that is one line updated in place; otherwise a line whenever
# something moved and 5 s have passed since the last, and at least every 20 s. Returns
# COMMAND's exit status; an interrupted script stops the command too.

# ninja prints its count at the start of each line it writes; keep the default form.
export NINJA_STATUS='[%f/%t] '

progress_elapsed() {  # seconds -> "1m05s"
  printf '%dm%02ds' $(($1 / 60)) $(($1 % 60))
}

progress_now() {  # LOG -> what the step shows now (never fails: the callers may run set -e)
  local tail count
  tail=$(tail -c 16384 "$1" 2>/dev/null | tr '\r' '\n') || true
  count=$(printf '%s\n' "$tail" | grep -oE '^\[[0-9]+/[0-9]+\]' | tail -n 1) || true
  if [ -n "$count" ]; then
    printf '%s' "$count"
  else
    printf '%s\n' "$tail" | grep -v '^[[:space:]]*$' | tail -n 1 | cut -c 1-100 || true
  fi
}

run_step() {
  local what=$1 log=$2
  shift 2
  mkdir -p "$(dirname "$log")"
  "$@" >"$log" 2>&1 </dev/null &
  local pid=$!
  # shellcheck disable=SC2064  # the pid is fixed now
  trap "kill $pid 2>/dev/null; exit 130" INT TERM
  local start=$SECONDS printed=$SECONDS shown="" now line status=0 width=80
  local terminal=false
  if [ -t 1 ]; then
    terminal=true
    width=$(tput cols 2>/dev/null || echo 80)
  fi
  while kill -0 "$pid" 2>/dev/null; do
    sleep 1
    now=$(progress_now "$log")
    line="$what: $(progress_elapsed $((SECONDS - start)))${now:+, $now}"
    if $terminal; then
      printf '\r%s\033[K' "${line:0:$((width - 1))}"
    elif { [ "$now" != "$shown" ] && [ $((SECONDS - printed)) -ge 5 ]; } ||
      [ $((SECONDS - printed)) -ge 20 ]; then
      printf '%s\n' "$line"
      shown=$now
      printed=$SECONDS
    fi
  done
  wait "$pid" || status=$?
  trap - INT TERM
  $terminal && printf '\r\033[K'
  if [ "$status" -eq 0 ]; then
    printf '%s: done in %s\n' "$what" "$(progress_elapsed $((SECONDS - start)))"
  else
    printf '%s: failed after %s (exit status %d; the full output is in %s)\n' "$what" \
      "$(progress_elapsed $((SECONDS - start)))" "$status" "$log"
  fi
  return "$status"
}
