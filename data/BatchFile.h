#pragma once

#include <string>

/// The lines of a batch file "TDGraphBatch.txt": the number of graphs, the data files, the
/// legend choice and the mode. Lines missing at the end read as empty.
struct BatchFile {
    int NrGraphs = 0;
    std::string file1;   ///< line 2, whole, blanks included, "\" turned into "/"
    std::string file2;   ///< line 3 when NrGraphs > 1
    std::string LegType; ///< contains "efine": a class legend, named on the next line
    std::string legendFile;
    std::string AnimTDD; ///< contains "nim": the animation, else the static graphs

    bool classLegend() const { return LegType.find("efine") != std::string::npos; }
    bool animation() const { return AnimTDD.find("nim") != std::string::npos; }
};

/// The name of the batch file in the working folder.
inline constexpr const char* kBatchFileName = "TDGraphBatch.txt";

/// Reads a batch file. The lines that name files have every "\" turned into "/". Throws
/// AppError when it cannot be opened, its first line does not start with an integer, or a
/// line that names a file holds a control character (other than a tab).
BatchFile ReadBatchFile(const std::string& path);

/// A file named in a batch file: a name without any folder lies in `workingFolder`.
std::string BatchPath(const std::string& name, const std::string& workingFolder);
