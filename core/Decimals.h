#pragma once

#include <algorithm>
#include <string_view>

/// The most digits after the point among number tokens as a file writes them ("2.410" has 3),
/// so that values can be written back with the decimals the file has, trailing zeros kept.
struct Decimals {
    int most = 0;
    bool exponent = false; ///< a token had an exponent: no fixed count of decimals fits

    void note(std::string_view token)
    {
        // A number token is sign, digits, point, digits, exponent: after the point only digits
        // come until an exponent.
        int digits = 0;
        bool afterPoint = false;
        for (const char c : token) {
            if (c == 'e' || c == 'E') {
                exponent = true;
                return;
            }
            if (c == '.')
                afterPoint = true;
            else if (afterPoint)
                ++digits;
        }
        most = std::max(most, digits);
    }
    void add(const Decimals& other)
    {
        most = std::max(most, other.most);
        exponent = exponent || other.exponent;
    }
    /// The decimals to write with, or -1 for the shortest form that reads back exactly.
    int value() const { return exponent ? -1 : most; }
};
