#include "core/AppError.h"

std::string fileMessage(const std::string& words, const std::string& path)
{
    return words + " \"" + path + "\"";
}
