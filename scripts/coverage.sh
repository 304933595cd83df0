#!/bin/sh
# A coverage report, to see what the tests and the fuzz corpora leave unrun. Not a target:
# nothing fails on a figure.
#   scripts/coverage.sh
# Builds with gcc's coverage counters into build-cov/, runs every test, replays each fuzz
# target's corpus (build-fuzz/corpus/<target> when a fuzz run left one, else fuzz/seeds/<target>)
# through a plain replay program, then writes build-cov/coverage/index.html (per file, line by
# line) and prints lines and branches covered per folder.
set -eu
cd "$(dirname "$0")/.."
# The packages (gcovr among them), as ./run and ./test install them.
scripts/setup.sh --only vosterim >/dev/null
if [ ! -f build-cov/build.ninja ]; then
    cmake -S . -B build-cov -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVOSTERIM_COVERAGE=ON \
        -DVOSTERIM_BENCH=OFF >/dev/null
fi
cmake --build build-cov
find build-cov -name '*.gcda' -delete
QT_QPA_PLATFORM=offscreen ctest --test-dir build-cov -j2 >build-cov/ctest.log 2>&1 ||
    echo "some tests failed; see build-cov/ctest.log (the report is made all the same)"
for f in fuzz/fuzz_*.cpp; do
    t=${f#fuzz/fuzz_}
    t=${t%.cpp}
    corpus=build-fuzz/corpus/$t
    [ -d "$corpus" ] || corpus=fuzz/seeds/$t
    printf '%s: ' "$t"
    # A replay that crashes writes no counters: say so.
    if ! QT_QPA_PLATFORM=offscreen "build-cov/fuzz/fuzz_$t" "$corpus" >build-cov/replay_$t.log 2>&1
    then
        echo "crashed; see build-cov/replay_$t.log"
    else
        tail -1 "build-cov/replay_$t.log"
    fi
done
mkdir -p build-cov/coverage
filters=""
folders="core data colour explore export graphs animation specs ui app"
for f in $folders; do filters="$filters --filter $f/"; done
# shellcheck disable=SC2086
gcovr --root . $filters --object-directory build-cov --exclude-unreachable-branches \
    --exclude-throw-branches --html-details build-cov/coverage/index.html \
    --json-summary build-cov/coverage/summary.json >/dev/null
python3 - <<'PY'
import json
from collections import defaultdict
summary = json.load(open("build-cov/coverage/summary.json"))
folders = defaultdict(lambda: [0, 0, 0, 0])
for f in summary["files"]:
    folder = f["filename"].split("/")[0]
    t = folders[folder]
    t[0] += f["line_covered"]; t[1] += f["line_total"]
    t[2] += f["branch_covered"]; t[3] += f["branch_total"]
print(f"{'folder':12} {'lines':>17} {'branches':>17}")
for name in ["core", "data", "colour", "explore", "export", "graphs", "animation", "specs", "ui", "app"]:
    l, lt, b, bt = folders[name]
    pct = lambda a, b: f"{100.0 * a / b:5.1f}%" if b else "  -  "
    print(f"{name:12} {l:6}/{lt:<6} {pct(l, lt)} {b:6}/{bt:<6} {pct(b, bt)}")
print("Report: build-cov/coverage/index.html")
PY
