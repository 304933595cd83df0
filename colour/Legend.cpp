#include "colour/Legend.h"

#include "core/AppError.h"
#include "core/Round.h"
#include "data/Session.h"
#include "data/TextFile.h"

#include <algorithm>

std::string LegendFileName(const std::string& dataFile1)
{
    // Three characters, not bytes: "site1.tdé" gives "site1.leg", not a broken UTF-8 name.
    // Never past the last "/": the legend lies in the data file's folder.
    const auto slash = dataFile1.rfind('/');
    const std::size_t floor = slash == std::string::npos ? 0 : slash + 1;
    std::size_t keep = dataFile1.size();
    for (int dropped = 0; dropped < 3 && keep > floor; ++dropped) {
        --keep;
        while (keep > floor && (static_cast<unsigned char>(dataFile1[keep]) >> 6) == 2)
            --keep;
    }
    return dataFile1.substr(0, keep) + "leg";
}

void ReadLegendFile(Session& s)
{
    ReadLegendFileAt(s, LegendFileName(s.run(1).path));
}

void ReadLegendFileAt(Session& s, const std::string& path)
{
    TextFile file(path);
    const int count = file.readInteger();
    if (count < 1 || count > MAXLEGEND)
        throw AppError(fileMessage("Invalid input", file.path()) +
                       ", line 1: the legend announces " + std::to_string(count) +
                       " classes; a legend holds 1 to " + std::to_string(MAXLEGEND) + " classes");
    file.skipLine();
    s.legendCount = count;
    // Each field is stored as soon as it is read: a file that fails half-way leaves the classes
    // read before the error in place.
    for (int i = 1; i <= count; ++i) {
        LegendClass& rec = s.legend[static_cast<std::size_t>(i)];
        file.readInteger(); // the class number: classes count by their order in the file
        rec.low = file.readNumber();
        rec.high = file.readNumber();
        rec.colour = ColourOf(file.readInteger());
        rec.text = file.readRestOfLine();
        file.skipLine();
    }
}

int ClassOfValue(const Session& s, double v)
{
    const auto& legend = s.legend;
    const int n = std::clamp(s.legendCount, 1, MAXLEGEND);
    int c = 1;
    // Class 1 is not tested here; of several matching classes the last one wins.
    for (int i = 2; i <= n; ++i)
        if (v <= legend[static_cast<std::size_t>(i)].high &&
            legend[static_cast<std::size_t>(i)].low < v)
            c = i;
    if (v <= legend[1].low)
        c = 1;
    if (v > legend[static_cast<std::size_t>(n)].high)
        c = n;
    return c;
}

TColor ColorOfValue(const Session& s, double v, double MinV, double MaxV)
{
    if (v == MISSING)
        return CLMISSING;
    if (!s.grayscale)
        return ColourOf(s.legend[static_cast<std::size_t>(ClassOfValue(s, v))].colour);
    // The upper bound is applied first: with MinV > MaxV every value ends up as MinV.
    if (v >= MaxV)
        v = MaxV;
    if (MinV > v)
        v = MinV;
    // Equal bounds (a data set whose values are all 0) draw every value as the lower bound,
    // white, as crossed bounds do, instead of dividing zero by zero.
    if (MaxV == MinV)
        return clWhite;
    double f = (v - MinV) / (MaxV - MinV);
    if (std::isnan(f)) // only for infinite bounds
        f = 0.0;
    const int g = std::clamp(Round((1.0 - f) * 255.0), 0, 255);
    return g * 65793;
}
