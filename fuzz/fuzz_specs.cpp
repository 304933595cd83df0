// The special effects window's conversions and "Apply" rules on typed text.
//
// Input: one control byte (the column thickness and the graph), then parts cut at FF FE: lower
// bound, upper bound, depth, start year, end year.
#include "core/SharedState.h"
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
    SharedState s;
    s.ColSize = data[0] % 8 == 0 ? 0 : data[0] * 0.5;
    s.TDDN1 = "/runs/site1.asg";
    s.MaxNoCols = 40;
    s.MaxNoRows = 2500;
    const int graph = 1 + data[0] % 5;

    double v = 0;
    if (TextToNumber(parts[0], v) && !std::isfinite(v))
        std::abort(); // a number taken must be finite
    std::int32_t i = 0;
    TextToInteger(parts[3], i);

    if (ApplyRange(s, graph, parts[0], parts[1]) && !(s.MinValueOf(graph) < s.MaxValueOf(graph)))
        std::abort(); // an applied range is never empty
    if (ApplyDepth(s, parts[2]) && s.MaxNoCols < 1)
        std::abort(); // an applied depth keeps at least one column
    if (ApplyYears(s, parts[3], parts[4]) && !(s.MaxNoRows > s.MinNoRows))
        std::abort(); // the start year is older than the end year
    FillSpecsTexts(s, data[0] % 5);
    return 0;
}
