#pragma once

#include <cmath>

/// A real converted to a pixel position or a grey level: the nearest integer, a half going to
/// the even neighbour (87.5 gives 88, 262.5 gives 262). Values beyond +-1e9 (far outside any
/// image) are clamped first so that the conversion is always defined; NaN gives 0.
inline int Round(double x)
{
    if (std::isnan(x))
        return 0;
    if (x > 1e9)
        x = 1e9;
    else if (x < -1e9)
        x = -1e9;
    return static_cast<int>(std::nearbyint(x)); // the default rounding mode: half to even
}
