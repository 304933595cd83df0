// The batch file's parsing and the paths it names.
#include "colour/Legend.h"
#include "core/AppError.h"
#include "data/BatchFile.h"
#include "data/Paths.h"
#include "FuzzInput.h"

// Parses the input from disk as a batch file, then runs each file name it yields through the path
// helpers. An AppError is an accepted refusal of bad input; any other exception escapes and ends
// the run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = writeInput(data, size, "TDGraphBatch.txt");
    try {
        const BatchFile b = ReadBatchFile(path);
        for (const std::string& name : {b.file1, b.file2, b.legendFile}) {
            const std::string full = BatchPath(name, "/work");
            ShortenedPath(full);
            LegendFileName(full);
            ClimateFileOf(full, "/work");
            BareFileName(full);
        }
        (void)b.classLegend();
        (void)b.animation();
    } catch (const AppError&) {
    }
    return 0;
}
