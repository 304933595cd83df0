// Fuzzed data files and legend loaded, drawn as static graphs with their cell maps and read
// out, and played as an animation, all on in-memory canvases.
//
// Input: six control bytes, then pieces cut at FF FE: data file 1, data file 2 (absent or
// empty: one graph), a legend (class mode).
//   byte 0, bits: 0 class mode, 1 alignTop, 2 a depth typed in Special Effects, 3 years typed
//   there, 4 data set 2 is data set 1 when no second file is given
//   byte 1: yearStep - 1; byte 2: the depth, in half columns; bytes 3 and 4: the start and end
//   years, as signed offsets from the oldest year and from 0; byte 5: where the readout looks
#include "animation/Animation.h"
#include "animation/Pump.h"
#include "animation/RecordingView.h"
#include "colour/Legend.h"
#include "core/AppError.h"
#include "data/DataFiles.h"
#include "data/Session.h"
#include "FuzzInput.h"
#include "FuzzPieces.h"
#include "graphs/CellMap.h"
#include "graphs/Readout.h"
#include "graphs/RecordingCanvas.h"
#include "graphs/StaticGraphs.h"
#include "specs/SpecsApply.h"

#include <algorithm>

namespace {

class NoWait final : public Pump {
public:
    void processMessages() override {}
    void wait(int) override {}
};

// The images at a quarter of the window's size each way: every drawing rule is relative to the
// canvas, and a sixteenth of the pixels lets the fuzzer try many more inputs a second.
constexpr int kWide = 250, kBigHigh = 112, kSmallHigh = 60;

/// Reads out the cells under a few pixels of an image, as the pointer would.
void readOut(const Session& s, const CellMap& cells, int w, int h, std::uint8_t where)
{
    for (int i = 0; i < 4; ++i) {
        const int x = (where * 37 + i * 251) % w;
        const int y = (where * 11 + i * 97) % h;
        if (const CellMap::Cell* cell = cells.at(x, y))
            ReadoutText(s, cells.totalRows + 1 - cell->row, cell->col, cells.thickness, cell->value,
                        cells.units);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 6)
        return 0;
    const std::uint8_t flags = data[0];
    const std::vector<std::string> parts = splitPieces(data, size, 6);
    Session s;
    s.run(1).path = writeInput(reinterpret_cast<const std::uint8_t*>(parts[0].data()),
                               parts[0].size(), "data1.asg");
    if (parts.size() > 1 && !parts[1].empty())
        s.run(2).path = writeInput(reinterpret_cast<const std::uint8_t*>(parts[1].data()),
                                   parts[1].size(), "data2.asg");
    else if (flags & 16)
        s.run(2).path = s.run(1).path;
    // The legend lies beside data file 1, as the program finds it.
    const std::string legend = parts.size() > 2 ? parts[2] : std::string();
    writeInput(reinterpret_cast<const std::uint8_t*>(legend.data()), legend.size(), "data1.leg");
    s.grayscale = !(flags & 1);
    s.alignTop = flags & 2;
    s.yearStep = 1 + data[1];
    const int graphs = s.run(2).path.empty() ? 1 : 2;
    try {
        ScanDataFiles(s, graphs, true);
    } catch (const AppError&) {
        return 0;
    }
    // What the special effects window accepts: any depth of at least one column, any start
    // year older than the end year, also beyond the data.
    if (flags & 4)
        ApplyDepth(s, std::to_string(data[2] * s.layerThickness / 2));
    if (flags & 8)
        ApplyYears(s, std::to_string(s.oldestYear + static_cast<std::int8_t>(data[3]) * 7),
                   std::to_string(static_cast<std::int8_t>(data[4]) * 3));
    // At most some fifty frames: each paints every panel whole, which costs far more than the
    // reading the frames are there to exercise.
    if (s.totalRows / s.yearStep > 50)
        s.yearStep = s.totalRows / 50 + 1;
    try {
        // Kept from input to input: fresh images would cost more than the drawing.
        static RecordingCanvas big(kWide, kBigHigh), small1(kWide, kSmallHigh),
            small2(kWide, kSmallHigh);
        static CellMap bigCells, small1Cells, small2Cells;
        for (RecordingCanvas* c : {&big, &small1, &small2})
            c->clear();
        bigCells.reset(kWide, kBigHigh);
        small1Cells.reset(kWide, kSmallHigh);
        small2Cells.reset(kWide, kSmallHigh);
        StaticGraphTargets targets;
        targets.big = &big;
        targets.small1 = &small1;
        targets.small2 = &small2;
        targets.bigCells = &bigCells;
        targets.small1Cells = &small1Cells;
        targets.small2Cells = &small2Cells;
        try {
            DrawStaticGraphs(s, targets);
        } catch (const AppError&) {
        }
        // Whatever was drawn before an error is read out.
        readOut(s, bigCells, kWide, kBigHigh, data[5]);
        readOut(s, small1Cells, kWide, kSmallHigh, data[5]);
        readOut(s, small2Cells, kWide, kSmallHigh, data[5]);
    } catch (const AppError&) {
    }
    try {
        static RecordingView view(100, 120);
        for (auto& panel : view.panels)
            panel->clear();
        view.progress.clear();
        NoWait pump;
        const AnimationSetup setup = PrepareAnimation(s, graphs, view);
        if (setup.reRead)
            PlayAnimation(s, setup, view, pump);
    } catch (const AppError&) {
    }
    return 0;
}
