// The loading scan of a data file, with and without its row guard.
#include "core/AppError.h"
#include "data/DataFiles.h"
#include "data/Session.h"
#include "FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = writeInput(data, size);
    for (const bool guard : {true, false}) {
        Session s;
        s.run(1).path = path;
        s.run(2).path = path;
        try {
            ScanDataFiles(s, 2, guard);
        } catch (const AppError&) {
        }
    }
    return 0;
}
