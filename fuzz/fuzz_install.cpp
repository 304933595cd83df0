// The legend install, in a folder of this process's own: a fuzzed legend copied to targets
// named under other spellings, through links, over an existing file, into a missing folder,
// onto the run's own inputs. Whatever happens, an input file of the run is never changed and
// no temporary file is left behind.
//
// Input: one control byte (which target), then the legend's bytes.
// (A successful install fsyncs its copy: this target runs some tens of inputs a second.)
#include "colour/LegendInstall.h"
#include "core/AppError.h"
#include "FuzzInput.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string contents(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::string source = writeInput(data + 1, size - 1, "source.leg");
    const fs::path dir = fs::path(inputFolder(source)) / "install";
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir / "sub");
    const std::string dataText = "3 (UNITS: %)\n1\n50\n1 2 3\n";
    std::ofstream(dir / "run.leg") << dataText; // a data file whose name ends in "leg"
    std::ofstream(dir / "site1.leg") << "1\n1 0 1 255 old\n";
    fs::create_symlink("site1.leg", dir / "link.leg", ec);
    fs::create_symlink("run.leg", dir / "tothedata.leg", ec);
    fs::create_symlink("loop.leg", dir / "loop.leg", ec);
    fs::create_symlink("sub/new.leg", dir / "dangling.leg", ec);

    const std::string targets[] = {
        (dir / "site1.leg").string(),
        (dir / "." / "site1.leg").string(),
        (dir / "sub" / ".." / "site1.leg").string(),
        (dir / "link.leg").string(),
        (dir / "run.leg").string(),
        (dir / "tothedata.leg").string(),
        (dir / "loop.leg").string(),
        (dir / "dangling.leg").string(),
        (dir / "missing" / "x.leg").string(),
        (dir / "sub").string(),
        source,
    };
    const std::string& target = targets[data[0] % std::size(targets)];
    bool installed = false;
    try {
        InstallLegendFile(source, target, {(dir / "run.leg").string()});
        installed = true;
    } catch (const AppError&) {
    }
    if (installed && contents(target) != contents(source))
        std::abort(); // an install that reports success left another text there
    if (contents(dir / "run.leg") != dataText)
        std::abort(); // the data file was written
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.path().filename().string().rfind(".vosterim", 0) == 0)
            std::abort(); // a temporary file was left behind
    if (!fs::is_symlink(dir / "link.leg"))
        std::abort(); // a link was replaced by a file
    return 0;
}
