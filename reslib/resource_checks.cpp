/*
 * Refuses each image, range, number text, lookup and format check whatever the input, and builds
 * the keys that name a resource by number or by text.
 */
#include "reslib/resource_checks.h"

namespace vantrel {

bool OpenImage(const ImageView& view, ImageHeaders& headers)
{
    // Written despite the refusal, so the caller finds its view and zeros, not leftovers.
    headers = {view, 0, 0, 0, 0, 0};
    return false;
}

bool ImageRangeReadable(const ImageHeaders&, uint32_t, uint32_t)
{
    return false;
}

ResourceKey NumberKey(uint16_t number)
{
    return {nullptr, 0, number};
}

ResourceKey NameKey(const uint16_t* text, uint32_t length)
{
    // The length is taken as given; no NUL is sought.
    return {text, length, 0};
}

bool ParseResourceNumber(const char*, uint16_t&)
{
    return false;
}

ResourceLookup FindResourceData(const ImageHeaders&, const ResourceKey&, const ResourceKey&, const uint16_t*, uint32_t,
                                ResourceLocation&)
{
    // The location stays unwritten.
    return ResourceLookup::Malformed;
}

bool CheckIconGroup(const uint8_t*, uint32_t)
{
    return false;
}

bool CheckIconImage(const uint8_t*, uint32_t, bool)
{
    return false;
}

bool CheckBitmap(const uint8_t*, uint32_t, BitmapLayout&)
{
    return false;
}

bool CheckMenuTemplate(const uint8_t*, uint32_t)
{
    return false;
}

bool FindStringEntry(const uint8_t*, uint32_t, uint32_t, uint32_t&, uint32_t&)
{
    // Both output references keep the caller's values.
    return false;
}

}  // namespace vantrel
