# Shared by run.sh and test.sh (sourced, not run): configure and build a build directory
# only as far as something changed, so that both commands are quick the second time.

corvel_top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Parallel compile jobs: CORVEL_JOBS, else one per core, as far as memory allows (a
# compile of the larger sources with the sanitizers takes up to about 1.5 GiB).
corvel_jobs() {
    if [ -n "${CORVEL_JOBS:-}" ]; then
        echo "$CORVEL_JOBS"
        return
    fi
    local cores available_kib by_memory
    cores=$(nproc 2>/dev/null || echo 2)
    available_kib=$(awk '/^MemAvailable:/ { print $2 }' /proc/meminfo 2>/dev/null)
    by_memory=$(( ${available_kib:-3145728} / 1572864 ))
    [ "$by_memory" -ge 1 ] || by_memory=1
    echo $(( cores < by_memory ? cores : by_memory ))
}

# corvel_configure <build dir> <cmake -D options...>
# Runs CMake when the directory has no cache yet or was configured with other options;
# after that the build tool re-runs CMake by itself when a CMakeLists.txt changes.
corvel_configure() {
    local dir=$1
    shift
    local stamp="$dir/.corvel-configure-options"
    local wanted
    wanted=$(printf '%s\n' "$@")
    if [ -f "$dir/CMakeCache.txt" ] && [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$wanted" ]; then
        return 0
    fi
    local generator=()
    if [ ! -f "$dir/CMakeCache.txt" ]; then
        generator=(-G Ninja)
    fi
    cmake -S "$corvel_top" -B "$dir" "${generator[@]}" "$@"
    printf '%s\n' "$wanted" >"$stamp"
}

# corvel_build <build dir> [extra cmake --build arguments...]
corvel_build() {
    local dir=$1
    shift
    cmake --build "$dir" --parallel "$(corvel_jobs)" "$@"
}
