// The legend file, then the colour of a few values in both modes.
#include "colour/Legend.h"
#include "core/AppError.h"
#include "core/SharedState.h"
#include "FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    writeInput(data, size, "input.leg");
    SharedState s;
    s.TDDN1 = inputFolder(writeInput(nullptr, 0, "input.asg")) + "/input.asg";
    try {
        ReadLegendFile(s);
    } catch (const AppError&) {
    }
    for (const bool grey : {false, true}) {
        s.ContLeg = grey;
        for (const double v : {-999.0, -1e300, 0.0, 0.5, 10.0, 1e300})
            ColorOfValue(s, v, s.Legend[1].low, s.Legend[1].high);
    }
    return 0;
}
