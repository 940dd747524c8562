// What the library's tests share: a fixture that sets the runtime up as the
// program does and watches every message box of the test, the fixture
// files' colours, loader tables, and pictures read back from handles.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "reslib/loader_reports.h"
#include "runtime/module_table.h"
#include "vantrel/reslib.h"
#include "vantrel/resource_file.h"
#include "tests/reslib/reslib_fixtures.h"
#include "tests/support/box_watcher.h"
#include "tests/support/library_loaders.h"
#include "tests/support/runtime_fixture.h"

using namespace vantrel;

// The solid colours of the fixture files' pictures.
constexpr COLORREF COLOUR_A_NUMBER = RGB(0xFF, 0x00, 0x00);
constexpr COLORREF COLOUR_A_NAME = RGB(0x00, 0xC0, 0x00);
constexpr COLORREF COLOUR_B_NUMBER = RGB(0x00, 0x00, 0xFF);
constexpr COLORREF COLOUR_B_NAME = RGB(0xE0, 0xE0, 0x00);
constexpr COLORREF NO_PICTURE = 0xFFFFFFFF;


// The centre pixel of an icon or cursor drawn at 32 x 32, or of a bitmap;
// NO_PICTURE when it cannot be drawn.
COLORREF IconCentre(HICON icon);
COLORREF BitmapCentre(HBITMAP bitmap);
COLORREF PictureCentre(LoadedKind kind, void* handle);
SIZE BitmapSize(HBITMAP bitmap);
// All pixels, 32 bits each, for comparing two pictures.
std::vector<DWORD> IconPixels(HICON icon);
std::vector<DWORD> BitmapPixels(HBITMAP bitmap);
std::string MenuItemText(HMENU menu, int position);
void ReleaseHandle(LoadedKind kind, void* handle);

std::string Quoted(const char* text);

class ReslibTest : public RuntimeFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Restarts the watch with these options (the thread is this one).
    void WatchBoxes(BoxWatchOptions options);
    // Ends the watch and gives every box it saw; without this call the test
    // expects no box at all.
    const std::vector<BoxRecord>& TakeBoxes();
    std::string DescribeBoxes() const { return watcher_ ? watcher_->Describe() : "no watcher"; }

    static HMODULE Slot1() { return ModuleTable.records[LOADER_MODULE_SLOT].module; }

    char* cursorAtStart_ = nullptr;
    const std::string fileA_ = FixturePath("fixture_a.dll");
    const std::string fileB_ = FixturePath("fixture_b.dll");

private:
    std::optional<BoxWatcher> watcher_;
    bool boxesTaken_ = false;
};
