#!/bin/sh
# Builds the libFuzzer targets with clang (AddressSanitizer and UndefinedBehaviorSanitizer) into
# build-fuzz/ and runs each one for the given number of seconds (default 600).
#   scripts/fuzz.sh [seconds] [target ...]
#   targets: every fuzz/fuzz_<target>.cpp (textfile scan rows legend ... view netcdf)
# Each target starts from a corpus seeded with fuzz/seeds/<target>/ (written in the form the
# target reads by scripts/make_fuzz_seeds.py), and first replays the inputs in
# fuzz/regressions/<target>/, if there is one (inputs that once found a fault). The reader's buffer is 64 bytes
# in this build, so that inputs of a few KiB reach its refills and over-long tokens. A crashing
# input is written to build-fuzz/artifacts/<target>/ and the script exits non-zero.
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-600}
[ $# -gt 0 ] && shift
all=$(for f in fuzz/fuzz_*.cpp; do f=${f#fuzz/fuzz_}; echo "${f%.cpp}"; done)
targets=${*:-$all}

if [ ! -f build-fuzz/build.ninja ]; then
    cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DVOSTERIM_FUZZ=ON \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build build-fuzz >/dev/null

# Leaks of system libraries (fontconfig under Qt) are not faults of ours.
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
export QT_QPA_PLATFORM=offscreen

# Inputs grow up to this many bytes (seeds are kept below it): far past the 64-byte buffer.
MAX_LEN=8192

status=0
asan=${ASAN_OPTIONS:-}
for t in $targets; do
    corpus=build-fuzz/corpus/$t
    # Absolute: a target may change its working folder while it runs.
    artifacts=$PWD/build-fuzz/artifacts/$t/
    mkdir -p "$corpus" "$artifacts"
    find "fuzz/seeds/$t" -maxdepth 1 -type f -exec cp {} "$corpus/" \;
    # netCDF-4 files are HDF5 files, the smallest some KiB: room for them. The netCDF library
    # asks for what a damaged header claims (a name of 3 GB) before it finds the file too short,
    # and says so when it gets nothing: such requests fail at once, as they would on a desktop.
    max_len=$MAX_LEN
    export ASAN_OPTIONS="$asan"
    if [ "$t" = netcdfin ]; then
        max_len=32768
        export ASAN_OPTIONS="$asan${asan:+:}allocator_may_return_null=1:max_allocation_size_mb=1024"
    fi
    regressions=fuzz/regressions/$t
    if [ -d "$regressions" ] && [ -n "$(ls -A "$regressions")" ]; then
        echo "== $t: replaying $(ls "$regressions" | wc -l) regression inputs"
        "build-fuzz/fuzz/fuzz_$t" -artifact_prefix="$artifacts" "$regressions"/* >/dev/null 2>&1 ||
            { echo "FAILED: a regression input of $t crashes again"; status=1; continue; }
    fi
    echo "== $t: fuzzing for $seconds s"
    log=build-fuzz/fuzz_$t-${seconds}s.log
    if "build-fuzz/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 \
        -max_len=$max_len -print_final_stats=1 -artifact_prefix="$artifacts" "$corpus" >"$log" 2>&1; then
        grep -aE "stat::number_of_executed_units|cov:" "$log" | tail -2
    else
        echo "FAILED: $t found a fault; see $log and $artifacts"
        tail -30 "$log"
        status=1
    fi
done
exit $status
