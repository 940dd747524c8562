// Sums of screen coordinates and sizes, made in 64 bits and held within the
// 32-bit range: a sum that fits is unchanged, one that does not stops at the
// end of the range. Windows may stand anywhere and be of any size a caller
// or a WM_GETMINMAXINFO answer asks for, so no sum of two may overflow.
#pragma once

#include <stdint.h>

namespace vantrel {

constexpr int32_t HeldInRange(int64_t value)
{
    return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : static_cast<int32_t>(value);
}

constexpr int32_t CoordinateSum(int32_t first, int32_t second)
{
    return HeldInRange(int64_t{first} + second);
}

constexpr int32_t CoordinateDifference(int32_t first, int32_t second)
{
    return HeldInRange(int64_t{first} - second);
}

}  // namespace vantrel
