/*
 * Reads pictures, sizes and menu texts back from Windows handles and runs the fixture around a
 * test. A picture is rendered into a vector of 32-bit pixels, from which the centre functions take
 * one as a COLORREF; an empty vector stands for a picture that could not be drawn. SetUp notes
 * WorkCursor and starts a box watcher; TearDown fails the test when a box was seen that TakeBoxes
 * never claimed, or when WorkCursor has moved.
 */
#include "tests/reslib/reslib_test.h"

#include "tests/support/pixels.h"

using namespace vantrel;

namespace {

constexpr int PICTURE_SIZE = 32;

COLORREF Centre(const std::vector<DWORD>& pixels, int width, int height)
{
    if (pixels.empty()) return NO_PICTURE;
    // For a 32 x 32 picture this is index 16 * 32 + 16 = 528.
    const DWORD bgr = pixels[(height / 2) * width + width / 2];
    // The pixel keeps blue in its lowest byte, a COLORREF red: 0x00FF0000 becomes RGB(0xFF, 0, 0),
    // which is 0x000000FF.
    return RGB((bgr >> 16) & 0xFF, (bgr >> 8) & 0xFF, bgr & 0xFF);
}

}  // namespace

std::vector<DWORD> IconPixels(HICON icon)
{
    if (!icon) return {};
    return RenderPixels(PICTURE_SIZE, PICTURE_SIZE, [&](HDC dc) {
               return DrawIconEx(dc, 0, 0, icon, PICTURE_SIZE, PICTURE_SIZE, 0, nullptr, DI_NORMAL) != 0;
           })
        .data;
}

SIZE BitmapSize(HBITMAP bitmap)
{
    BITMAP info{};
    if (!bitmap || !GetObjectA(bitmap, sizeof(info), &info)) return {0, 0};
    return {info.bmWidth, info.bmHeight};
}

std::vector<DWORD> BitmapPixels(HBITMAP bitmap)
{
    const SIZE size = BitmapSize(bitmap);
    if (size.cx <= 0 || size.cy <= 0) return {};
    return RenderPixels(size.cx, size.cy, [&](HDC dc) {
        HDC source = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(source, bitmap);
        const bool ok = old && BitBlt(dc, 0, 0, size.cx, size.cy, source, 0, 0, SRCCOPY);
        // A bitmap can be selected into only one device context at a time and cannot be deleted
        // while it is in one, so it is taken out before the context goes.
        if (old) SelectObject(source, old);
        DeleteDC(source);
        return ok;
    })
        .data;
}

COLORREF IconCentre(HICON icon)
{
    return Centre(IconPixels(icon), PICTURE_SIZE, PICTURE_SIZE);
}

COLORREF BitmapCentre(HBITMAP bitmap)
{
    const SIZE size = BitmapSize(bitmap);
    return Centre(BitmapPixels(bitmap), size.cx, size.cy);
}

COLORREF PictureCentre(LoadedKind kind, void* handle)
{
    if (kind == LoadedKind::Bitmap) return BitmapCentre(static_cast<HBITMAP>(handle));
    return IconCentre(static_cast<HICON>(handle));
}

std::string MenuItemText(HMENU menu, int position)
{
    char text[128] = "";
    if (!GetMenuStringA(menu, position, text, sizeof(text), MF_BYPOSITION)) return "(none)";
    return text;
}

void ReleaseHandle(LoadedKind kind, void* handle)
{
    // Icons and cursors from LoadIcon and LoadCursor are shared: not ours to destroy.
    if (!handle) return;
    // DestroyMenu takes the submenus along, so only the top menu is ever passed here.
    if (kind == LoadedKind::Menu) DestroyMenu(static_cast<HMENU>(handle));
    if (kind == LoadedKind::Bitmap) DeleteObject(static_cast<HBITMAP>(handle));
}

std::string Quoted(const char* text)
{
    return text ? "\"" + PrintableBytes(text) + "\"" : "null";
}

void ReslibTest::SetUp()
{
    RuntimeFixture::SetUp();
    cursorAtStart_ = WorkCursor;
    BoxWatchOptions options;
    options.threadId = GetCurrentThreadId();
    watcher_.emplace(options);
}

void ReslibTest::TearDown()
{
    if (watcher_ && !boxesTaken_) {
        const auto& seen = watcher_->Stop();
        EXPECT_TRUE(seen.empty()) << "unexpected " << watcher_->Describe();
    }
    watcher_.reset();
    EXPECT_EQ(WorkCursor, cursorAtStart_) << "the work cursor moved by " << (WorkCursor - cursorAtStart_);
    RuntimeFixture::TearDown();
}

void ReslibTest::WatchBoxes(BoxWatchOptions options)
{
    if (watcher_ && !boxesTaken_) {
        // Boxes seen under the old options are judged now, since the new watcher knows nothing of
        // them.
        const auto& seen = watcher_->Stop();
        EXPECT_TRUE(seen.empty()) << "unexpected " << watcher_->Describe();
    }
    options.threadId = GetCurrentThreadId();
    boxesTaken_ = false;
    watcher_.reset();
    watcher_.emplace(options);
}

const std::vector<BoxRecord>& ReslibTest::TakeBoxes()
{
    // From here the test answers for the boxes itself: TearDown no longer expects an empty list.
    boxesTaken_ = true;
    return watcher_->Stop();
}
