// A fuzzed data file loaded, drawn as static graphs and played as an animation, all on
// in-memory canvases.
#include "animation/Animation.h"
#include "animation/Pump.h"
#include "animation/RecordingView.h"
#include "core/AppError.h"
#include "core/SharedState.h"
#include "data/DataFiles.h"
#include "FuzzInput.h"
#include "graphs/RecordingCanvas.h"
#include "graphs/StaticGraphs.h"

#include <memory>

namespace {

class NoWait final : public Pump {
public:
    void processMessages() override {}
    void wait(int) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::uint8_t mode = data[0];
    const std::string path = writeInput(data + 1, size - 1);
    SharedState s;
    s.TDDN1 = path;
    s.TDDN2 = (mode & 1) ? path : std::string();
    s.ContLeg = true;
    s.AlignTop = mode & 2;
    s.YearStep = MAXROWS; // one frame at most: the rows are walked, two profiles drawn
    try {
        ScanDataFiles(s, s.TDDN2.empty() ? 1 : 2, true);
    } catch (const AppError&) {
        return 0;
    }
    try {
        // Kept from input to input: fresh images would cost more than the drawing.
        static RecordingCanvas big(1000, 450), small1(1000, 200), small2(1000, 200);
        for (RecordingCanvas* c : {&big, &small1, &small2})
            c->clear();
        StaticGraphTargets targets;
        targets.big = &big;
        targets.small1 = &small1;
        targets.small2 = &small2;
        DrawStaticGraphs(s, targets);
    } catch (const AppError&) {
    }
    try {
        static RecordingView view;
        for (auto& panel : view.panels)
            panel->clear();
        NoWait pump;
        const AnimationSetup setup = PrepareAnimation(s, s.TDDN2.empty() ? 1 : 2, view);
        if (setup.reRead)
            PlayAnimation(s, setup, view, pump);
    } catch (const AppError&) {
    }
    return 0;
}
