#include "data/Session.h"

#include <stdexcept>

RunSettings& Session::run(int number)
{
    if (number < 1)
        throw std::out_of_range("run number out of range: " + std::to_string(number));
    if (static_cast<std::size_t>(number) > runs.size())
        runs.resize(static_cast<std::size_t>(number));
    return runs[static_cast<std::size_t>(number - 1)];
}

const RunSettings& Session::run(int number) const
{
    static const RunSettings none;
    if (number < 1)
        throw std::out_of_range("run number out of range: " + std::to_string(number));
    if (static_cast<std::size_t>(number) > runs.size())
        return none;
    return runs[static_cast<std::size_t>(number - 1)];
}
