/*
 * Maps a data set number from 1 to 5 to the member that holds its value, through the one switch in
 * pick(). The accessors return references into the SharedState, so writing through them changes
 * the named member; any other number throws std::out_of_range.
 */
#include "core/SharedState.h"

#include <stdexcept>

namespace {
template <typename T> T& pick(int k, T& a1, T& a2, T& a3, T& a4, T& a5)
{
    switch (k) {
    case 1:
        return a1;
    case 2:
        return a2;
    case 3:
        return a3;
    case 4:
        return a4;
    case 5:
        return a5;
    }
    throw std::out_of_range("data set number out of range: " + std::to_string(k));
}
} // namespace

std::string& SharedState::TDDN(int k)
{
    return pick(k, TDDN1, TDDN2, TDDN3, TDDN4, TDDN5);
}
const std::string& SharedState::TDDN(int k) const
{
    // The non-const overload writes nothing itself, and its result is returned as const.
    return const_cast<SharedState*>(this)->TDDN(k);
}
std::string& SharedState::Eenheden(int k)
{
    return pick(k, Eenheden1, Eenheden2, Eenheden3, Eenheden4, Eenheden5);
}
double& SharedState::MinValueOf(int k)
{
    return pick(k, MinValue, MinValue2, MinValue3, MinValue4, MinValue5);
}
double& SharedState::MaxValueOf(int k)
{
    return pick(k, MaxValue, MaxValue2, MaxValue3, MaxValue4, MaxValue5);
}
double& SharedState::DeltValueOf(int k)
{
    return pick(k, DeltValue, DeltValue2, DeltValue3, DeltValue4, DeltValue5);
}
