// Long runs of the loaders, the caller releasing every handle it gets:
// afterwards the heaps hold the same busy blocks, no file stays mapped and
// no GDI or USER object is left (see census.h for how each is counted).
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "runtime/heaps.h"
#include "runtime/module_table.h"
#include "vantrel/reslib.h"
#include "tests/reslib/reslib_fixtures.h"
#include "tests/support/census.h"
#include "tests/robustness/run_counts.h"
#include "tests/support/library_loaders.h"
#include "tests/support/runtime_fixture.h"

using namespace vantrel;

namespace {

// One loader call of a soak, with what it must give.
struct SoakCall {
    LoadedKind kind;
    int32_t number;
    const char* name;
    int32_t fileIndex;  // -1: the own module (short form); else into the test's files
    bool loads;
    const char* text;   // the string loader's
};

class LoaderSoakTest : public RuntimeFixture {
protected:
    // "" when the call gave what it must; the handle is released.
    std::string Run(const SoakCall& call)
    {
        const char* file = call.fileIndex < 0 ? nullptr : files_[call.fileIndex].c_str();
        char* start = WorkCursor;
        void* handle = nullptr;
        const Loader& loader = LoaderOf(call.kind);
        if (call.kind != LoadedKind::String) {
            handle = file ? loader.full(call.number, call.name, 0, file) : loader.own(call.number, call.name, 0);
        } else {
            StringVariable kept = nullptr;
            StringAssignFromWork(&kept, file ? LoadStringResource(WorkCursor, call.number, 0, 0, file)
                                             : LoadStringResource(WorkCursor, call.number, 0, 0));
            const bool same = kept && std::strcmp(kept, call.text) == 0;
            const std::string got = kept ? kept : "(null)";
            StringFree(kept);
            if (!same) return "text \"" + got + "\", expected \"" + call.text + "\"";
        }
        if (call.kind != LoadedKind::String && (handle != nullptr) != call.loads)
            return handle ? "a handle where none may come" : "no handle";
        if (handle) loader.destroy(handle);
        if (WorkCursor != start) return "the work cursor moved";
        if (ModuleTable.records[LOADER_MODULE_SLOT].module) return "slot 1 holds a module";
        return "";
    }

    // Warms up with two rounds, counts, runs `count` calls round the table,
    // counts again; both counts must agree.
    void Soak(const std::vector<SoakCall>& calls, int64_t count, const char* figuresName)
    {
        for (int round = 0; round < 2; ++round)
            for (const SoakCall& call : calls) ASSERT_EQ(Run(call), "") << "warm-up";
        const Census before = TakeCensus();
        const DWORD started = GetTickCount();
        int64_t done = 0;
        for (; done < count; ++done) {
            const SoakCall& call = calls[static_cast<size_t>(done % static_cast<int64_t>(calls.size()))];
            const std::string broken = Run(call);
            if (!broken.empty()) {
                ADD_FAILURE() << "call " << done << " (" << call.number << ", " << (call.name ? call.name : "null")
                              << "): " << broken;
                break;
            }
        }
        const DWORD elapsed = GetTickCount() - started;
        const Census after = TakeCensus();
        EXPECT_EQ(CompareCensus(before, after), "") << "after " << done << " calls";
        EXPECT_TRUE(HeapValidate(MainHeap, 0, nullptr));
        EXPECT_TRUE(HeapValidate(NodeHeap, 0, nullptr));
        ReportFigures(figuresName, std::to_string(done) + " calls in " + std::to_string(elapsed) +
                                       " ms; before: " + DescribeCensus(before) + "; after: " + DescribeCensus(after));
    }

    std::vector<std::string> files_ = {FixturePath("fixture_a.dll"), FixturePath("fixture_b.dll"),
                                       FixturePath("missing.dll"), "C:\\windows\\sysnative\\user32.dll"};
};

TEST_F(LoaderSoakTest, OwnModuleCallsLeaveNothingBehind)
{
    const std::vector<SoakCall> calls = {
        {LoadedKind::Icon, 1, "", -1, true, nullptr},
        {LoadedKind::Icon, -1, "icon_1", -1, true, nullptr},
        {LoadedKind::Icon, 32512, "", -1, true, nullptr},
        {LoadedKind::Icon, 7, "", -1, false, nullptr},
        {LoadedKind::Bitmap, 1, "", -1, true, nullptr},
        {LoadedKind::Bitmap, -1, "bitmap_1", -1, true, nullptr},
        {LoadedKind::Bitmap, 32767, "", -1, true, nullptr},
        {LoadedKind::Bitmap, -1, "fehlt", -1, false, nullptr},
        {LoadedKind::Menu, -1, "menu_1", -1, true, nullptr},
        {LoadedKind::Menu, 1, "", -1, false, nullptr},
        {LoadedKind::Cursor, 32512, "", -1, true, nullptr},
        {LoadedKind::Cursor, 32649, "", -1, true, nullptr},
        {LoadedKind::Cursor, -1, "pointer", -1, false, nullptr},
        {LoadedKind::String, 1, nullptr, -1, true, "Vantrel DEMO Stringeintrag Nr. 1"},
        {LoadedKind::String, 2, nullptr, -1, true, "Vantrel DEMO Stringeintrag Nr. 2"},
        {LoadedKind::String, 3, nullptr, -1, false, ""},
    };
    Soak(calls, RunCount("OWN_LOADER_CALLS", 20000, 1000000), "own-module loader calls");
}

TEST_F(LoaderSoakTest, CallsOnNamedFilesLeaveNothingBehind)
{
    const std::vector<SoakCall> calls = {
        {LoadedKind::Icon, 1, "", 0, true, nullptr},
        {LoadedKind::Icon, -1, "picture", 1, true, nullptr},
        {LoadedKind::Cursor, 1, "", 1, true, nullptr},
        {LoadedKind::Cursor, -1, "pointer", 0, true, nullptr},
        {LoadedKind::Cursor, 32512, "", 0, true, nullptr},
        {LoadedKind::Bitmap, 1, "", 0, true, nullptr},
        {LoadedKind::Bitmap, -1, "image", 1, true, nullptr},
        {LoadedKind::Menu, 1, "", 1, true, nullptr},
        {LoadedKind::Menu, -1, "baum", 0, true, nullptr},
        {LoadedKind::String, 1, nullptr, 0, true, "Datei A: Eintrag eins"},
        {LoadedKind::String, 100, nullptr, 1, true, "Datei B: Eintrag hundert"},
        {LoadedKind::Icon, 7, "", 1, false, nullptr},
        {LoadedKind::Icon, 1, "", 2, false, nullptr},
        {LoadedKind::String, 1, nullptr, 2, false, ""},
        {LoadedKind::Icon, -1, "", 3, false, nullptr},
        {LoadedKind::Cursor, 32512, "", 3, true, nullptr},
    };
    Soak(calls, RunCount("FILE_LOADER_CALLS", 1000, 100000), "loader calls on named files");
}

// LoadIconA and LoadCursorA share what they load: DestroyIcon leaves such
// an image alone, and the system keeps it, with its two bitmaps, as long as
// the process lives. A file is mapped afresh for every call, so each call
// used to leave one more icon behind, and two GDI objects.
TEST_F(LoaderSoakTest, IconsAndCursorsOfANamedFileAreTheCallersToDestroy)
{
    const std::string file = FixturePath("fixture_a.dll");
    DestroyIcon(LoadIconResource(1, "", 0, file.c_str()));
    DestroyCursor(LoadCursorResource(1, "", 0, file.c_str()));
    const int images = CountIconsAndCursors();
    const int64_t gdi = FreeGdiHandles();

    constexpr int CALLS = 50;
    int outlived = 0;
    for (int i = 0; i < CALLS; ++i) {
        HICON icon = LoadIconResource(-1, "picture", 0, file.c_str());
        HCURSOR cursor = LoadCursorResource(-1, "pointer", 0, file.c_str());
        ASSERT_TRUE(icon && cursor) << i;
        DestroyIcon(icon);
        DestroyCursor(cursor);
        for (HICON image : {icon, static_cast<HICON>(cursor)}) {
            ICONINFO info{};
            if (!GetIconInfo(image, &info)) continue;
            ++outlived;
            DeleteObject(info.hbmMask);
            DeleteObject(info.hbmColor);
        }
    }
    EXPECT_EQ(outlived, 0) << "images that outlived DestroyIcon or DestroyCursor";
    EXPECT_EQ(CountIconsAndCursors(), images) << "icons and cursors left by " << CALLS << " calls of each";
    EXPECT_EQ(FreeGdiHandles(), gdi) << "GDI objects left";
}

}  // namespace
