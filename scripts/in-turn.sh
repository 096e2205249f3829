# Sourced by build.sh and test.sh, to run commands side by side and show what
# each printed in turn, as if they had run one after another.
# in_turn NAME COMMAND...: runs the command in the background, its output and
# errors kept for `shown NAME`, which waits for it, shows them and gives its
# exit status. On exit, the script waits for what still runs.
in_turn_dir=$(mktemp -d)
trap 'wait; rm -rf "$in_turn_dir"' EXIT
in_turn() {
    name=$1
    shift
    {
        status=0
        "$@" >"$in_turn_dir/$name.out" 2>"$in_turn_dir/$name.err" || status=$?
        echo $status >"$in_turn_dir/$name.status-" && mv "$in_turn_dir/$name.status-" "$in_turn_dir/$name.status"
    } &
}
shown() {
    while [ ! -e "$in_turn_dir/$1.status" ]; do sleep 0.05; done
    cat "$in_turn_dir/$1.out"
    cat "$in_turn_dir/$1.err" >&2
    return "$(cat "$in_turn_dir/$1.status")"
}
