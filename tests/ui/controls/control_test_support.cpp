/*
 * Test windows log what they receive into one shared log before default handling, and bitmaps and
 * icons are built pixel by pixel from functions, so a test can work out the expected image from
 * the same function. The fixture starts the runtime first, then creates the parent window and
 * hands it to SetControlParent; teardown runs in the opposite order. Icon making passes its two
 * functions through file-level variables, so only one icon can be in the making at a time.
 */
#include "tests/ui/controls/control_test_support.h"

#include <functional>

#include "ui/controls/control_table.h"

using namespace vantrel;

MessageLog ParentLog;

namespace {

constexpr char RECORDING_CLASS[] = "VantrelControlsTestParent";

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Logged before the default handling, so a message that DefWindowProcA sends in turn appears
    // after the one that caused it.
    ParentLog.Record(window, message, wParam, lParam);
    return DefWindowProcA(window, message, wParam, lParam);
}

void RegisterRecordingClass()
{
    WNDCLASSA windowClass{};
    // A class stays registered for the life of the process, so from the second window on this
    // finds it and leaves.
    if (GetClassInfoA(GetModuleHandleA(nullptr), RECORDING_CLASS, &windowClass)) return;
    windowClass.lpfnWndProc = RecordingProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = RECORDING_CLASS;
    RegisterClassA(&windowClass);
}

}  // namespace

HWND CreateRecordingWindow(int x, int y, int clientWidth, int clientHeight, HWND parent)
{
    RegisterRecordingClass();
    const DWORD style = parent ? WS_CHILD | WS_VISIBLE : WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    // The rectangle starts at the client size and grows by the frame; left and top may turn
    // negative, hence the subtractions below. A borderless child keeps its size.
    RECT rect{0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&rect, style, FALSE, 0);
    return CreateWindowExA(0, RECORDING_CLASS, parent ? "" : "Controls under test", style, x, y,
                           rect.right - rect.left, rect.bottom - rect.top, parent, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

void ControlsFixture::SetUp()
{
    RuntimeFixture::SetUp();
    // Replaced before the window exists, so the log also covers the messages of its creation.
    ParentLog = MessageLog{};
    parent.reset(CreateRecordingWindow(40, 40, 480, 360));
    ASSERT_TRUE(parent) << "no parent window, error " << GetLastError();
    SetControlParent(parent.get());
}

void ControlsFixture::TearDown()
{
    // Controls free their records as they go, so they must go while the heaps exist.
    parent.reset();
    RuntimeFixture::TearDown();
}

void ControlsFixture::RestartRuntime()
{
    // The log is not replaced here, unlike in SetUp: its rows and filter outlive the restart.
    parent.reset();
    EndRuntimeAndMainHeap();
    StartRuntimeAfresh();
    parent.reset(CreateRecordingWindow(40, 40, 480, 360));
    ASSERT_TRUE(parent) << "no parent window, error " << GetLastError();
    SetControlParent(parent.get());
}

void ControlsFixture::RecordAtParents(std::vector<UINT> messages)
{
    ParentLog.KeepOnly(std::move(messages));
    ParentLog.Clear();
}

HBITMAP MakeBitmap(int width, int height, PixelFunction pixel)
{
    const BITMAPINFO info = TopDownBitmapInfo(width, height);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap) return nullptr;
    auto* pixels = static_cast<uint32_t*>(bits);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels[y * width + x] = pixel(x, y) & 0x00FFFFFF;
    GdiFlush();
    return bitmap;
}

namespace {

// A 1-bit bitmap whose bits are set where `set` holds; rows are padded to 16 bits.
HBITMAP MakeMask(int width, int height, const std::function<bool(int, int)>& set)
{
    // Rounds up to whole 16-bit words, as CreateBitmap expects: a width of 20 gives 35 / 16 = 2
    // words, 4 bytes.
    const int rowBytes = (width + 15) / 16 * 2;
    std::vector<BYTE> bits(static_cast<size_t>(rowBytes) * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (set(x, y)) bits[y * rowBytes + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
    return CreateBitmap(width, height, 1, 1, bits.data());
}

HICON IconFrom(HBITMAP colour, HBITMAP mask)
{
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = colour;
    info.hbmMask = mask;
    return CreateIconIndirect(&info);  // copies both bitmaps
}

PixelFunction iconPixel;
bool (*iconTransparent)(int x, int y);

// Black under the transparent part, so that the XOR step leaves the background.
uint32_t IconColourPixel(int x, int y)
{
    return iconTransparent(x, y) ? 0 : iconPixel(x, y);
}

}  // namespace

HICON MakeIcon(int size, PixelFunction pixel, bool (*transparent)(int x, int y))
{
    // Both must be set before MakeBitmap runs, because IconColourPixel receives only x and y.
    iconPixel = pixel;
    iconTransparent = transparent;
    UniqueGdiObject colour(MakeBitmap(size, size, IconColourPixel));
    UniqueGdiObject mask(MakeMask(size, size, transparent));
    return IconFrom(static_cast<HBITMAP>(colour.get()), static_cast<HBITMAP>(mask.get()));
}

HICON MakeMonochromeIcon(int size, bool (*black)(int x, int y))
{
    // AND half above (1 keeps what lies beneath), XOR half below (all 0).
    UniqueGdiObject mask(MakeMask(size, size * 2, [&](int x, int y) { return y < size && !black(x, y); }));
    return IconFrom(nullptr, static_cast<HBITMAP>(mask.get()));
}

HWND CreatedWindow(ObjectId id, intptr_t created)
{
    // Under ID_AUTO the value is the address of a record that must still exist; otherwise it is
    // the window handle itself.
    if (!created) return nullptr;
    if (id != ID_AUTO) return reinterpret_cast<HWND>(created);
    return reinterpret_cast<const ControlRecord*>(created)->window;
}
