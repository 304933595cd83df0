// The text-file reader's primitives, in an order chosen by the input's first bytes.
#include "core/AppError.h"
#include "data/TextFile.h"
#include "FuzzInput.h"

// Treats the input as a small program for one TextFile: the first byte sets how many calls to
// make, the next bytes choose them, and the rest becomes the file they read. Results are dropped,
// and an AppError is an accepted outcome.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    // The cap at size - 1 keeps the call bytes inside the input: with size 10, a first byte of 34
    // gives 3 calls and leaves 6 bytes of file.
    const std::size_t ops = std::min<std::size_t>(data[0] % 32 + 1, size - 1);
    const std::string path = writeInput(data + 1 + ops, size - 1 - ops);
    try {
        TextFile file(path);
        for (std::size_t i = 0; i < ops; ++i) {
            // Caught per call, so the later calls also run on a reader that has just thrown.
            try {
                switch (data[1 + i] % 9) {
                case 0:
                    file.readNumber();
                    break;
                case 1:
                    file.readInteger();
                    break;
                case 2:
                    file.readRestOfLine();
                    break;
                case 3:
                    file.readLine();
                    break;
                case 4:
                    file.skipLine();
                    break;
                case 5:
                    file.eof();
                    break;
                case 6:
                    file.eoln();
                    break;
                case 7:
                    file.rewind();
                    break;
                case 8:
                    file.scanRestOfLine([](std::string_view) {});
                    break;
                }
            } catch (const AppError&) {
            }
        }
    } catch (const AppError&) {
    }
    return 0;
}
