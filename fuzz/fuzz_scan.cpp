// The loading scan of a data file, with and without its row guard.
#include "core/AppError.h"
#include "core/SharedState.h"
#include "data/DataFiles.h"
#include "FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = writeInput(data, size);
    for (const bool guard : {true, false}) {
        SharedState s;
        s.TDDN1 = path;
        s.TDDN2 = path;
        try {
            ScanDataFiles(s, 2, guard);
        } catch (const AppError&) {
        }
    }
    return 0;
}
