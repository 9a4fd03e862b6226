# Shared by the build scripts (sourced, not run): step and failure lines under the script's name, and
# the CPU time of the script's children reported when it exits. Set SCRIPT_NAME before sourcing.
step_start=$SECONDS
step() { echo "== [$((SECONDS - step_start)) s] $*"; }
fail() { echo "$SCRIPT_NAME: $*" >&2; exit 1; }
report_cpu_time() {
    # user and system CPU time of this script's children, as bash's times gives it; times runs in this
    # shell itself, since a subshell has no children of its own to count
    local record line
    record=$(mktemp)
    times >"$record"
    line=$(tail -1 "$record")
    rm -f "$record"
    echo "$SCRIPT_NAME: CPU time ${line% *} user, ${line#* } system"
}
trap report_cpu_time EXIT
