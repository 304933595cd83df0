#pragma once

#include <string>
#include <vector>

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

/// Files a run read or wrote, each as the file system found it (whether it is there, which
/// file with which size and times): unchanged() says that none of them was created, changed or
/// removed since.
class WatchedFiles {
public:
    /// Notes `path` as it is now.
    void watch(const std::string& path);
    /// Notes the last file watched again, as it is now (a change the run made itself).
    void restampLast();
    void clear();
    bool unchanged() const;

private:
    std::vector<std::string> paths_;
    std::vector<std::string> stamps_;
};

/// What a batch file asks for, read and checked: its graphs (0..2), its files found from
/// `folder` and as written, the legend (empty: the grayscale), the animation or the graphs.
struct BatchRun {
    int graphs = 0;
    std::string file1, file2;         ///< found from the folder
    std::string file1Line, file2Line; ///< as the batch file writes them
    std::string legend;               ///< found from the folder; empty for the grayscale
    bool animation = false;
};

/// Reads the batch file of `folder` and checks what it asks for; every file it reads or writes
/// (the legend copy beside data file 1 last) is watched before it is used. Throws AppError
/// naming the batch file and line when it asks for more graphs than it can name.
BatchRun ReadBatchRun(const std::string& folder, WatchedFiles& watched);

/// Starts the loading scan of the data files that the batch file in the working folder names,
/// if there is one, in the background: the batch run that follows finds them scanned. Whatever
/// is wrong with the batch file is found and said by the run itself.
void PrefetchBatchFiles();
