/*
 * Reads the climate file record by record and marks where the name changes. A record's year gives
 * its x position, and the text after its numbers, reduced by ClimateRecordName, is compared with
 * the name before. Reading and drawing alternate, so a failing record leaves earlier ticks in
 * place.
 */
#include "graphs/ClimateStrip.h"

#include "core/AppError.h"
#include "core/Round.h"
#include "data/Session.h"
#include "data/TextFile.h"
#include "graphs/Canvas.h"

#include <algorithm>
#include <filesystem>

std::string ClimateRecordName(const std::string& rest)
{
    std::string name = rest;
    name.erase(0, name.find_first_not_of(' ') == std::string::npos ? name.size()
                                                                   : name.find_first_not_of(' '));
    const auto blank = name.find(' ');
    if (blank != std::string::npos)
        name.erase(0, blank + 1);
    std::erase(name, ' ');
    return name;
}

void DrawClimateStrip(const Session& s, Canvas& canvas, double HDist)
{
    // With an error code, a failed lookup gives false instead of throwing, and nothing is drawn.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(s.climateFile, ec))
        return;
    TextFile file(s.climateFile);
    file.skipLine(); // the header line
    std::string prevName;
    canvas.setPenColour(kBlack);
    canvas.setBrushColour(kWhite);
    canvas.moveTo(30, 0);
    canvas.lineTo(canvas.width() - 15, 0);
    try {
        while (!file.eof()) {
            const double bpYear = file.readNumber();
            for (int field = 2; field <= 7; ++field)
                file.readNumber(); // P, PE, JanT, JulT, PlantC, ManureC: not shown
            const std::string rest = file.readLine();
            // A record without a text after its numbers ends the strip.
            if (rest.find_first_not_of(' ') == std::string::npos)
                break;
            const std::string name = ClimateRecordName(rest);
            const double year = s.oldestYear - bpYear;
            // With oldestYear 5000, bpYear 4000 and HDist 0.1, x is 1000 * 0.1 + 30 = 130.
            const int x = Round(year * HDist + 30.0);
            // prevName starts empty, so the first record with a name gets a tick.
            if (name != prevName) {
                canvas.moveTo(x, 1);
                canvas.lineTo(x, 10);
                canvas.textOut(x, 10, name);
            }
            prevName = name;
        }
    } catch (const AppError&) {
        // A malformed or incomplete record ends the strip silently: what was drawn stays.
    }
}
