#include "data/BatchFile.h"

#include "data/TextFile.h"

BatchFile ReadBatchFile(const std::string& path)
{
    TextFile file(path);
    BatchFile b;
    b.NrGraphs = file.readInteger();
    file.skipLine();
    b.file1 = file.readLine();
    if (b.NrGraphs > 1)
        b.file2 = file.readLine();
    b.LegType = file.readLine();
    if (b.classLegend())
        b.LegFileName = file.readLine();
    b.AnimTDD = file.readLine();
    return b;
}

std::string BatchPath(const std::string& name, const std::string& workingFolder)
{
    if (name.empty() || name.find_first_of("/\\") != std::string::npos)
        return name;
    std::string folder = workingFolder;
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder + name;
}
