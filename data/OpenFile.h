#pragma once

#include <string>

/// Why a file could not be opened for reading.
enum class OpenFault { None, NotFound, AccessDenied, Folder, NotRegular, Other };

struct OpenedFile {
    int fd = -1;                       ///< the open descriptor, blocking; -1 on a fault
    OpenFault fault = OpenFault::None; ///< why not
    std::string reason;                ///< the system's words, or what the file is instead
};

/// The one way the program opens a file to read it: opened without blocking (a FIFO with no
/// writer, a device), then refused unless it is a regular file, then set to blocking reads.
/// The caller owns and closes the descriptor.
OpenedFile OpenRegularFile(const std::string& path);
