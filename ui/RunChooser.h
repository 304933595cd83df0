#pragma once

#include "data/ScannedRun.h"

#include <optional>
#include <string>

class Dialogs;
class QWidget;

/// A run a window is to open: its name and the choice along the other dimensions of its file.
struct ChosenRun {
    std::string name;
    RunChoice choice;
};

/// Asks the user what a run name leaves open: of a netCDF file that holds several variables
/// over time and depth, which one (each offered with its long name, units and shape); of a
/// variable with other dimensions (latitude, site, member), the index along each (offered with
/// the coordinate's value). None when the user cancels. A name that leaves nothing open, or
/// that is no netCDF file, is returned as it is: its scan says what is wrong with it.
std::optional<ChosenRun> ChooseRun(Dialogs& dialogs, QWidget* parent, const std::string& name);
