// The climate strip's reading and drawing on an in-memory canvas.
#include "core/AppError.h"
#include "core/SharedState.h"
#include "FuzzInput.h"
#include "graphs/ClimateStrip.h"
#include "graphs/RecordingCanvas.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    SharedState s;
    s.ClimFileName = writeInput(data + 1, size - 1, "Climate.txt");
    s.MaxNoRows = data[0] * 1000;
    RecordingCanvas canvas(1000, 50);
    try {
        DrawClimateStrip(s, canvas, 955.0 / std::max(1, s.MaxNoRows));
    } catch (const AppError&) {
    }
    return 0;
}
