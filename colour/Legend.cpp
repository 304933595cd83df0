#include "colour/Legend.h"

#include "core/AppError.h"
#include "core/Round.h"
#include "data/Session.h"
#include "data/TextFile.h"

#include <algorithm>

void ReadLegendFile(Session& s)
{
    ReadLegendFileAt(s.legend, LegendFileName(s.run(1).path));
}

void ReadLegendFileAt(ClassLegend& legend, const std::string& path)
{
    TextFile file(path);
    const int count = file.readInteger();
    if (count < 1 || count > kMostLegendClasses)
        throw AppError(fileMessage("Invalid input", file.path()) +
                       ", line 1: the legend announces " + std::to_string(count) +
                       " classes; a legend holds 1 to " + std::to_string(kMostLegendClasses) +
                       " classes");
    file.skipLine();
    legend.count = count;
    // Each field is stored as soon as it is read: a file that fails half-way leaves the classes
    // read before the error in place.
    for (int i = 1; i <= count; ++i) {
        LegendClass& rec = legend.at(i);
        file.readInteger(); // the class number: classes count by their order in the file
        rec.low = file.readNumber();
        rec.high = file.readNumber();
        rec.colour = ColourOf(file.readInteger());
        rec.text = file.readRestOfLine();
        file.skipLine();
    }
}

Colour ColourOfValue(const Session& s, double v, double MinV, double MaxV)
{
    if (v == kMissing)
        return kMissingColour;
    if (!s.grayscale)
        return s.legend.colourOf(v);
    // The upper bound is applied first: with MinV > MaxV every value ends up as MinV.
    if (v >= MaxV)
        v = MaxV;
    if (MinV > v)
        v = MinV;
    // Equal bounds (a data set whose values are all 0) draw every value as the lower bound,
    // white, as crossed bounds do, instead of dividing zero by zero.
    if (MaxV == MinV)
        return kWhite;
    double f = (v - MinV) / (MaxV - MinV);
    if (std::isnan(f)) // only for infinite bounds
        f = 0.0;
    const int g = std::clamp(Round((1.0 - f) * 255.0), 0, 255);
    return Grey(g);
}
