// The special effects window's conversions and "Apply" rules on typed text.
//
// Input: one control byte (the column thickness and the graph), then parts cut at FF FE: lower
// bound, upper bound, depth, start year, end year.
#include "core/NumberText.h"
#include "data/Session.h"
#include "FuzzPieces.h"
#include "specs/SpecsApply.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    std::vector<std::string> parts = splitPieces(data, size, 1);
    parts.resize(5);
    Session s;
    s.layerThickness = data[0] % 8 == 0 ? 0 : data[0] * 0.5;
    s.run(1).path = "/runs/site1.asg";
    s.depthWindowEnd = 40;
    s.oldestYear = 2500;
    const int graph = 1 + data[0] % 5;

    if (const std::optional<double> v = TypedNumber(parts[0]); v && !std::isfinite(*v))
        std::abort(); // a number taken must be finite
    TypedInteger(parts[3]);

    if (ApplyRange(s, graph, parts[0], parts[1]) && !(s.run(graph).low < s.run(graph).high))
        std::abort(); // an applied range is never empty
    if (ApplyDepth(s, parts[2]) && s.depthWindowEnd < 1)
        std::abort(); // an applied depth keeps at least one column
    if (ApplyYears(s, parts[3], parts[4]) && !(s.oldestYear > s.youngestYear))
        std::abort(); // the start year is older than the end year
    FillSpecsTexts(s, data[0] % 5);
    return 0;
}
