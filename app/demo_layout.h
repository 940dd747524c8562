// The demo window's layout, written once: BuildDemoWindow makes the window
// and its controls from these rows, and the event loop's hot regions are
// taken from the rows they lie over.
#pragma once

#include <windows.h>
#include <stdint.h>

#include "app/demo_state.h"
#include "vantrel/ui.h"

constexpr vantrel::ObjectId DEMO_WINDOW_ID = 0;

constexpr vantrel::ObjectId STRING_1_LABEL_ID = 10;
constexpr vantrel::ObjectId STRING_2_LABEL_ID = 11;
constexpr vantrel::ObjectId STRING_1_TEXT_ID = 12;
constexpr vantrel::ObjectId STRING_2_TEXT_ID = 13;
constexpr vantrel::ObjectId ICON_BY_NUMBER_FRAME_ID = 20;
constexpr vantrel::ObjectId ICON_BY_NUMBER_IMAGE_ID = 21;
constexpr vantrel::ObjectId ICON_BY_NAME_FRAME_ID = 25;
constexpr vantrel::ObjectId ICON_BY_NAME_IMAGE_ID = 26;
constexpr vantrel::ObjectId BITMAP_BY_NUMBER_FRAME_ID = 30;
constexpr vantrel::ObjectId BITMAP_BY_NUMBER_IMAGE_ID = 31;
constexpr vantrel::ObjectId BITMAP_BY_NAME_FRAME_ID = 35;
constexpr vantrel::ObjectId BITMAP_BY_NAME_IMAGE_ID = 36;
constexpr vantrel::ObjectId VERSION_SHORT_LABEL_ID = 40;
constexpr vantrel::ObjectId VERSION_LONG_LABEL_ID = 41;
constexpr vantrel::ObjectId VERSION_SHORT_TEXT_ID = 42;
constexpr vantrel::ObjectId VERSION_LONG_TEXT_ID = 43;
constexpr vantrel::ObjectId STATUS_TEXT_ID = 44;
constexpr vantrel::ObjectId INFO_BUTTON_ID = 45;

struct DemoWindowLayout {
    vantrel::ObjectId id;
    int32_t x;  // outer top-left, screen coordinates
    int32_t y;
    int32_t clientWidth;  // the menu bar attached later takes its height from this
    int32_t clientHeight;
    DWORD flags;  // opening flags of CreateTopLevelWindow
    const char* title;
};

// Caption, system menu and sizing border; visible, not centred.
constexpr DemoWindowLayout DEMO_WINDOW = {
    DEMO_WINDOW_ID, 216, 0, 320, 340, WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, "Vantrel DEMO"};

enum class DemoControlKind : uint8_t { Text, Frame, Image, Button };

// What the library loads for a control just before it is made; Literal for
// a control that shows only its own text.
enum class DemoContent : uint8_t {
    Literal,
    StringEntry1,
    StringEntry2,
    VersionShort,
    VersionLong,
    IconByNumber,
    IconByName,
    BitmapByNumber,
    BitmapByName,
};

// Each field as narrow as its values allow, in an order that needs no
// padding (a row is 20 bytes, not 40); the braces of a row refuse a value
// that does not fit.
struct DemoControl {
    uint8_t id;
    DemoControlKind kind;
    DemoContent content;
    uint8_t region;  // the hot region over this control, 1 to 5; 0 for none
    int16_t x;       // client coordinates of the demo window
    int16_t y;
    int16_t width;
    int16_t height;
    const char* text;  // null where the content is loaded
    DWORD style;       // flags of a text or button; the extended style of an image
};
static_assert(sizeof(DemoControl) == 20, "a layout row without padding");

constexpr DWORD IMAGE_EDGE = WS_EX_CLIENTEDGE;

// In creation order. Each image sits inside the frame before it, whose
// caption tells how the image was fetched.
inline constexpr DemoControl DEMO_LAYOUT[] = {
    {STRING_1_LABEL_ID, DemoControlKind::Text, DemoContent::Literal, 0, 10, 10, 50, 20, " String 1:", vantrel::TEXT_BORDER},
    {STRING_2_LABEL_ID, DemoControlKind::Text, DemoContent::Literal, 0, 10, 30, 50, 20, " String 2:", vantrel::TEXT_BORDER},
    {STRING_1_TEXT_ID, DemoControlKind::Text, DemoContent::StringEntry1, 0, 60, 10, 250, 20, nullptr, vantrel::TEXT_BORDER},
    {STRING_2_TEXT_ID, DemoControlKind::Text, DemoContent::StringEntry2, 0, 60, 30, 250, 20, nullptr, vantrel::TEXT_BORDER},
    {ICON_BY_NUMBER_FRAME_ID, DemoControlKind::Frame, DemoContent::Literal, 2, 80, 60, 60, 70, "Icon Nr.", 0},
    {ICON_BY_NUMBER_IMAGE_ID, DemoControlKind::Image, DemoContent::IconByNumber, 0, 90, 80, 40, 40, nullptr, IMAGE_EDGE},
    {ICON_BY_NAME_FRAME_ID, DemoControlKind::Frame, DemoContent::Literal, 3, 160, 60, 60, 70, "Icon Str.", 0},
    {ICON_BY_NAME_IMAGE_ID, DemoControlKind::Image, DemoContent::IconByName, 0, 170, 80, 40, 40, nullptr, IMAGE_EDGE},
    {BITMAP_BY_NUMBER_FRAME_ID, DemoControlKind::Frame, DemoContent::Literal, 4, 50, 140, 90, 100, "Bitmap Nr.", 0},
    {BITMAP_BY_NUMBER_IMAGE_ID, DemoControlKind::Image, DemoContent::BitmapByNumber, 0, 60, 160, 70, 70, nullptr, IMAGE_EDGE},
    {BITMAP_BY_NAME_FRAME_ID, DemoControlKind::Frame, DemoContent::Literal, 5, 160, 140, 90, 100, "Bitmap Str.", 0},
    // Created 45 high, not 70; the bitmap sets its size anyway.
    {BITMAP_BY_NAME_IMAGE_ID, DemoControlKind::Image, DemoContent::BitmapByName, 0, 170, 160, 70, 45, nullptr, IMAGE_EDGE},
    {VERSION_SHORT_LABEL_ID, DemoControlKind::Text, DemoContent::Literal, 0, 10, 250, 60, 20, " Version K:", vantrel::TEXT_BORDER},
    {VERSION_LONG_LABEL_ID, DemoControlKind::Text, DemoContent::Literal, 0, 10, 270, 60, 20, " Version L:", vantrel::TEXT_BORDER},
    {VERSION_SHORT_TEXT_ID, DemoControlKind::Text, DemoContent::VersionShort, 0, 70, 250, 240, 20, nullptr, vantrel::TEXT_BORDER},
    {VERSION_LONG_TEXT_ID, DemoControlKind::Text, DemoContent::VersionLong, 0, 70, 270, 240, 20, nullptr, vantrel::TEXT_BORDER},
    // "Wähle einen Menüpunkt aus !", centred.
    {STATUS_TEXT_ID, DemoControlKind::Text, DemoContent::Literal, 0, 10, 290, 300, 20, "W\xE4hle einen Men\xFCpunkt aus !",
     vantrel::TEXT_BORDER | SS_CENTER},
    // The carriage return makes two lines of the caption.
    {INFO_BUTTON_ID, DemoControlKind::Button, DemoContent::Literal, 1, 240, 80, 70, 40, "VuvuVar\rInfo", BS_MULTILINE},
};

// A rectangle of the demo window's client area; both bounds of each axis
// are exclusive.
struct HotRegion {
    int32_t left;
    int32_t right;
    int32_t top;
    int32_t bottom;
};

// The rectangle of the control that region `number` lies over, less the
// control's left column and top row.
constexpr HotRegion RegionOver(int32_t number)
{
    for (const DemoControl& row : DEMO_LAYOUT)
        if (row.region == number) return {row.x, row.x + row.width, row.y, row.y + row.height};
    return {0, 0, 0, 0};
}

// In test order; region i shows regionCursor i.
inline constexpr HotRegion HOT_REGIONS[DEMO_REGION_COUNT] = {
    RegionOver(1), RegionOver(2), RegionOver(3), RegionOver(4), RegionOver(5),
};

namespace demo_layout_checks {

constexpr int32_t RowsOverRegion(int32_t number)
{
    int32_t rows = 0;
    for (const DemoControl& row : DEMO_LAYOUT) rows += row.region == number ? 1 : 0;
    return rows;
}

constexpr bool EveryRegionOverOneControl()
{
    for (int32_t number = 1; number <= DEMO_REGION_COUNT; ++number)
        if (RowsOverRegion(number) != 1) return false;
    return true;
}

// At most one region can match a pointer position.
constexpr bool RegionsApart()
{
    for (int a = 0; a < DEMO_REGION_COUNT; ++a)
        for (int b = a + 1; b < DEMO_REGION_COUNT; ++b) {
            const HotRegion& p = HOT_REGIONS[a];
            const HotRegion& q = HOT_REGIONS[b];
            if (p.left + 1 < q.right && q.left + 1 < p.right && p.top + 1 < q.bottom && q.top + 1 < p.bottom)
                return false;
        }
    return true;
}

static_assert(EveryRegionOverOneControl(), "each hot region lies over exactly one control");
static_assert(RegionsApart(), "the hot regions do not overlap");

}  // namespace demo_layout_checks
