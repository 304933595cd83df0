// The legend file, then the colour of a few values in both modes.
#include "colour/Legend.h"
#include "core/AppError.h"
#include "data/Session.h"
#include "FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    writeInput(data, size, "input.leg");
    Session s;
    s.run(1).path = inputFolder(writeInput(nullptr, 0, "input.asg")) + "/input.asg";
    try {
        ReadLegendFile(s);
    } catch (const AppError&) {
    }
    for (const bool grey : {false, true}) {
        s.grayscale = grey;
        for (const double v : {-999.0, -1e300, 0.0, 0.5, 10.0, 1e300})
            ColourOfValue(s, v, s.legend.at(1).low, s.legend.at(1).high);
    }
    return 0;
}
