// The numbers of the predefined system resources: a loader asks the system
// for them (a null instance) in place of the module. Internal to the library.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace vantrel {

struct NumberRange {
    int32_t first;
    int32_t last;
};

inline constexpr NumberRange ICON_SYSTEM_RANGES[] = {
    {32512, 32517},  // IDI_APPLICATION .. IDI_WINLOGO
};
inline constexpr NumberRange BITMAP_SYSTEM_RANGES[] = {
    {32734, 32767},  // OBM_* bitmaps
};
inline constexpr NumberRange CURSOR_SYSTEM_RANGES[] = {
    {32512, 32516},  // IDC_ARROW .. IDC_UPARROW
    {32642, 32646},  // IDC_SIZENWSE .. IDC_SIZEALL
    {32648, 32663},  // IDC_NO and on
};

template <size_t Count>
constexpr int32_t RangeCount(const NumberRange (&)[Count])
{
    return static_cast<int32_t>(Count);
}

// True when `number` lies in one of the ranges.
inline bool InRanges(const NumberRange* ranges, int32_t count, int32_t number)
{
    for (int32_t i = 0; i < count; ++i)
        if (number >= ranges[i].first && number <= ranges[i].last) return true;
    return false;
}

}  // namespace vantrel
