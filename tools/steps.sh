# Timed steps for CI scripts (sourced, not run).
#   step NAME COMMAND [ARGS...]   runs the command; when it ends prints
#                                 "step NAME: W s wall, C s CPU (user+system)";
#                                 a failing step ends the script with its status.
#   steps_summary                 prints the totals and an estimate for two cores.
# The CPU time is that of the finished child processes (bash's `times`), so it
# counts every process the step waited for, compilers and tests alike.
# The two-core estimate of a step is the larger of its wall time and half its
# CPU time: work spread over eight cores needs at least CPU/2 on two, and a
# step that waits (a test that sleeps, the journey that runs alone) needs at
# least its wall time.

steps_wall_total=0
steps_cpu_total=0
steps_two_core_total=0

steps_times=$(mktemp)
trap 'rm -f "$steps_times"' EXIT

# Sets steps_cpu to the children's user+system seconds so far (the second line
# of bash's `times`, run in this shell: in a subshell it would see only the
# subshell's own children).
steps_children_cpu() {
  times >"$steps_times"
  local user sys
  read -r user sys < <(sed -n 2p "$steps_times")
  steps_cpu=$(awk -v u="$user" -v s="$sys" 'function secs(t,  m) {
      m = t; sub(/m.*/, "", m); sub(/^[0-9]+m/, "", t); sub(/s$/, "", t); return m * 60 + t
    } BEGIN { printf "%.1f", secs(u) + secs(s) }')
}

step() {
  local name=$1
  shift
  local t0 c0 status=0
  t0=$(date +%s.%N)
  steps_children_cpu
  c0=$steps_cpu
  "$@" || status=$?
  steps_children_cpu
  local line
  line=$(awk -v n="$name" -v t0="$t0" -v t1="$(date +%s.%N)" -v c0="$c0" -v c1="$steps_cpu" \
    'BEGIN { w = t1 - t0; c = c1 - c0; two = (w > c / 2) ? w : c / 2
             printf "%s %.0f %.0f %.0f", n, w, c, two }')
  local w c two
  read -r _ w c two <<<"$line"
  steps_wall_total=$((steps_wall_total + w))
  steps_cpu_total=$((steps_cpu_total + c))
  steps_two_core_total=$((steps_two_core_total + two))
  echo "step $name: $w s wall, $c s CPU (user+system)$([ "$status" -eq 0 ] || echo ", failed with status $status")"
  [ "$status" -eq 0 ] || exit "$status"
}

steps_summary() {
  echo "steps: $steps_wall_total s wall, $steps_cpu_total s CPU on $(nproc) cores;" \
    "on two cores at least $steps_two_core_total s (each step: the larger of its wall time and half its CPU time)"
}
