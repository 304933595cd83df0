// The climate strip's reading and drawing on an in-memory canvas.
#include "core/AppError.h"
#include "data/Session.h"
#include "FuzzInput.h"
#include "graphs/ClimateStrip.h"
#include "graphs/RecordingCanvas.h"

// Draws a climate file made of the input after its first byte, which sets the oldest year.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    Session s;
    s.climateFile = writeInput(data + 1, size - 1, "Climate.txt");
    s.oldestYear = data[0] * 1000;
    RecordingCanvas canvas(1000, 50);
    try {
        // A first byte of 0 makes oldestYear 0; max then divides by 1, giving 955.
        DrawClimateStrip(s, canvas, 955.0 / std::max(1, s.oldestYear));
    } catch (const AppError&) {
    }
    return 0;
}
