/*
 * Runs one named scenario in this process under a fault plan and records what a caller could see
 * of it. RunFaultScenario picks a runner by name. Except for the demo, a runner warms the system
 * up, takes its Holdings, arms the injection, does the work, compares the holdings and then
 * repeats the work with nothing refused. The runners share the library's global heaps, work cursor
 * and module table, so one scenario must end before another starts. SerializeObservation and
 * ParseObservation carry the observation between processes as text.
 */
#include "tests/robustness/fault_scenarios.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "app/program_main.h"
#include "runtime/heaps.h"
#include "runtime/module_table.h"
#include "runtime/work_area.h"
#include "tests/reslib/reslib_fixtures.h"
#include "tests/support/census.h"
#include "tests/support/box_watcher.h"
#include "tests/support/import_slots.h"
#include "tests/support/library_loaders.h"
#include "tests/support/wait.h"
#include "tests/support/window_facts.h"
#include "ui/controls/control_table.h"
#include "ui/windows/window_system.h"
#include "vantrel/reslib.h"
#include "vantrel/vantrel.h"

using namespace vantrel;

namespace {

constexpr char FIXTURE_FILE[] = "fixture_a.dll";
constexpr DWORD LOADER_BOUND_MS = 20000;
constexpr DWORD DESKTOP_BOUND_MS = 30000;
// RunDemo waits this long twice, for the window and for the end. The demo's bound adds both waits,
// so the child can find a hang itself before the runner ends it.
constexpr DWORD DEMO_STEP_MS = 5000;
// Set before a call, so that a call that leaves the last error alone shows.
constexpr DWORD UNTOUCHED_LAST_ERROR = 0x2BAD;
constexpr int STRING_VARIABLES = 40;
constexpr int FRESH_COPIES = 8;
// Class numbers 0 to 15 are looked up, which must cover SCENARIO_WINDOW_ID. A class with a higher
// number would go uncounted.
constexpr int CLASS_NUMBERS_COUNTED = 16;
constexpr int32_t SIZED_SIDE = 16;
constexpr int32_t STRING_MAXIMUM = 0;  // 255
constexpr int MAX_PROCESS_HEAPS = 256;
constexpr DWORD CENSUS_SETTLE_MS = 2000;
constexpr DWORD CENSUS_SETTLE_STEP_MS = 50;
constexpr ObjectId SCENARIO_WINDOW_ID = 3;
constexpr ObjectId SCENARIO_CONTROL_ID = 5;

// ---- What the process holds ---------------------------------------------------

int ProcessHeapCount()
{
    HANDLE heaps[MAX_PROCESS_HEAPS];
    // Only the count is wanted, and GetProcessHeaps returns it even when the array is too small
    // for the handles.
    return static_cast<int>(GetProcessHeaps(MAX_PROCESS_HEAPS, heaps));
}

// The runtime's classes still registered: the template and the numbered ones.
int RuntimeClassCount()
{
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA info{};
    // GetClassInfoA answers only for a class that is registered, so asking by name counts the
    // classes without making a window.
    int count = GetClassInfoA(instance, "TemplateClass", &info) ? 1 : 0;
    for (int i = 0; i < CLASS_NUMBERS_COUNTED; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "WindowClass_%d", i);
        if (GetClassInfoA(instance, name, &info)) ++count;
    }
    return count;
}

// A census that also holds without heaps (before a start-up, after a shutdown).
struct Holdings {
    Census census;
    int processHeaps = 0;
    int classes = 0;
};

// Must run on the scenario's own thread in both snapshots, and with the heaps in the same state,
// so that the two are filled the same way.
Holdings TakeHoldings()
{
    Holdings held;
    // TakeCensus is used only while both heaps exist. Otherwise the parts that need no heap are
    // filled in one by one, and menus are set to 0 so that two such snapshots agree on them.
    if (MainHeap && NodeHeap) {
        held.census = TakeCensus();
    } else {
        held.census.menus = 0;
        held.census.iconsAndCursors = CountIconsAndCursors();
        held.census.threadWindows = CountThreadWindows();
        held.census.fileViews = FileViews();
        held.census.freeGdiHandles = FreeGdiHandles();
    }
    held.processHeaps = ProcessHeapCount();
    held.classes = RuntimeClassCount();
    return held;
}

// Gives an empty text when nothing differs. The lines added here begin with a newline, which is
// what CheckCleanRun looks for to tell that something was left behind.
std::string CompareHoldings(const Holdings& before, const Holdings& after)
{
    std::string out = CompareCensus(before.census, after.census);
    if (before.processHeaps != after.processHeaps)
        out += "\n  heaps of the process: " + std::to_string(before.processHeaps) + " before, " +
               std::to_string(after.processHeaps) + " after";
    if (before.classes != after.classes)
        out += "\n  runtime classes: " + std::to_string(before.classes) + " before, " +
               std::to_string(after.classes) + " after";
    return out;
}

// The same by counts and file names only, for runs in different processes
// (the demo's): what the system keeps after a program's first run is the
// clean run's too, and addresses differ between processes.
std::string DescribeChange(const Holdings& before, const Holdings& after)
{
    // The GDI figure counts free handles, so it is subtracted the other way round: 100 free before
    // and 98 after are 2 kept. For the rest, after minus before is what was kept.
    std::string out = "GDI objects kept=" + std::to_string(before.census.freeGdiHandles - after.census.freeGdiHandles) +
                      ", icons and cursors kept=" +
                      std::to_string(after.census.iconsAndCursors - before.census.iconsAndCursors) +
                      ", windows kept=" + std::to_string(after.census.threadWindows - before.census.threadWindows) +
                      ", heaps kept=" + std::to_string(after.processHeaps - before.processHeaps) +
                      ", classes kept=" + std::to_string(after.classes - before.classes) + ", views added=";
    // A view is new when no view before had the same path. Its bare file name is written with a
    // space after it, and CountsWithin splits the names at those spaces; "views added" stands last
    // so that the list runs to the end of the text.
    for (const FileView& view : after.census.fileViews) {
        bool known = false;
        for (const FileView& old : before.census.fileViews) known = known || old.file == view.file;
        if (!known) out += view.file.substr(view.file.find_last_of('\\') + 1) + " ";
    }
    return out;
}

// The differences once what a box left settles: the system frees some of
// a box's drawing objects a moment after it goes. Looked at again, with a
// bound, only while they differ.
std::string SettledDifference(const Holdings& before)
{
    std::string difference;
    // The lambda stores every comparison it makes, so `difference` holds the last one after the
    // wait: empty if things settled, otherwise what still differs when the time is up.
    WaitUntil([&] { return (difference = CompareHoldings(before, TakeHoldings())).empty(); }, CENSUS_SETTLE_MS,
              CENSUS_SETTLE_STEP_MS);
    return difference;
}

// A heap that does not exist counts as valid, since the runners also get here with one or both
// missing. With no block given, HeapValidate checks the whole heap.
bool HeapsValid()
{
    return (!MainHeap || HeapValidate(MainHeap, 0, nullptr)) && (!NodeHeap || HeapValidate(NodeHeap, 0, nullptr));
}

// The order of the tests matters: the slot is read only once the table exists and is long enough
// to have it. A missing or shorter table counts as empty.
bool LoaderSlotEmpty()
{
    return !ModuleTable.records || ModuleTable.limit <= LOADER_MODULE_SLOT ||
           !ModuleTable.records[LOADER_MODULE_SLOT].module;
}

// The text form is relied on elsewhere: FaultChild looks for "hang:", the checker for "silent:",
// and the checker cuts the kind off at the first space. A kind must therefore be one word.
void Problem(FaultObservation& seen, const char* kind, const std::string& what)
{
    seen.problems.push_back(std::string(kind) + ": " + what);
}

// The checks every scenario makes once its call is done.
void CheckState(FaultObservation& seen)
{
    if (!HeapsValid()) Problem(seen, "wrong", "a heap is damaged (HeapValidate)");
    if (!LoaderSlotEmpty()) Problem(seen, "wrong", "slot 1 of the module table is still in use");
}

// Boxes of this thread, each painted whole before its button is pressed.
// The system keeps a drawing context for every window it has painted and
// reuses it only once that window is gone, so a box pressed before it was
// painted leaves fewer contexts than one pressed after: a warm-up box that
// went early would make a later, painted box look like a leak.
BoxWatchOptions PaintedBoxes()
{
    BoxWatchOptions options;
    // The watcher is limited to the calling thread, so this has to be called on the thread that
    // will show the boxes.
    options.threadId = GetCurrentThreadId();
    // RDW_UPDATENOW and RDW_ALLCHILDREN have the box and its controls painted before RedrawWindow
    // returns, so the painting is done when the callback ends.
    options.onBox = [](const BoxRecord& record) {
        RedrawWindow(record.box, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_ERASENOW);
    };
    return options;
}

// Shows one box and lets it go, so that what the system keeps after its
// first box (fonts, the error icon, the drawing contexts) is there before a
// census.
void WarmUpBox()
{
    // The watcher has to be there first: MessageBoxA blocks this thread until something closes the
    // box.
    BoxWatcher boxes(PaintedBoxes());
    MessageBoxA(nullptr, "warm-up", "warm-up", MB_ICONERROR);
    boxes.Stop();
}

// ---- Results, told apart by what a caller can see of them ---------------------

std::string DescribeBitmap(HBITMAP bitmap)
{
    // Gives width, height and bits per pixel, such as "16x16x32". The depth is bits times planes,
    // so that both ways of storing colours compare alike. A null or unreadable handle gives "no
    // bitmap".
    BITMAP info{};
    if (!bitmap || !GetObjectA(bitmap, sizeof info, &info)) return "no bitmap";
    return std::to_string(info.bmWidth) + "x" + std::to_string(info.bmHeight) + "x" +
           std::to_string(info.bmBitsPixel * info.bmPlanes);
}

// Writes the item count, then the texts with each submenu in its own brackets, for example [2
// "Datei"[1 "Ende"] "Hilfe"]. Texts are cut at 127 characters and the descent stops at depth 4,
// which bounds the recursion.
std::string DescribeMenu(HMENU menu, int depth = 0)
{
    const int count = GetMenuItemCount(menu);
    std::string out = "[" + std::to_string(count);
    for (int i = 0; i < count; ++i) {
        char text[128] = "";
        GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        out += std::string(" \"") + text + "\"";
        HMENU sub = GetSubMenu(menu, i);
        if (sub && depth < 4) out += DescribeMenu(sub, depth + 1);
    }
    return out + "]";
}

// Describes an icon or cursor by its kind, hot spot and the sizes of its bitmaps, since handle
// values say nothing across processes. An image without a colour bitmap shows "no bitmap" there.
std::string DescribeImage(HICON image)
{
    ICONINFO info{};
    if (!GetIconInfo(image, &info)) return "no image";
    std::string out = std::string(info.fIcon ? "icon" : "cursor") + " hot " + std::to_string(info.xHotspot) + "," +
                      std::to_string(info.yHotspot) + " mask " + DescribeBitmap(info.hbmMask) + " colour " +
                      DescribeBitmap(info.hbmColor);
    // GetIconInfo makes new bitmaps that belong to the caller. Left alone, they would show in the
    // census as a leak of the call under test.
    if (info.hbmMask) DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    return out;
}

// This text is what the checker compares with the clean run, so it must hold nothing that changes
// from process to process, such as an address. A load that gave nothing is an empty text.
std::string DescribeLoaded(LoadedKind kind, const Loaded& loaded)
{
    if (!loaded.Any()) return "";
    switch (kind) {
    case LoadedKind::Menu: return "menu " + DescribeMenu(static_cast<HMENU>(loaded.handle));
    case LoadedKind::Bitmap: return "bitmap " + DescribeBitmap(static_cast<HBITMAP>(loaded.handle));
    case LoadedKind::Icon:
    case LoadedKind::Cursor: return DescribeImage(static_cast<HICON>(loaded.handle));
    case LoadedKind::String: return "text \"" + loaded.text + "\"";
    }
    return "?";
}

// ---- The loader forms -------------------------------------------------------

enum class Form { Own, File, SizedOwn, SizedFile };

// One row of the loader table. The name also names two scenarios, with ".0" for the silent call
// and ".1" for the one with the report flag.
struct LoaderForm {
    const char* name;
    LoadedKind kind;
    Form form;
    int32_t number;      // -1: by name
    const char* resourceName;
};

// On the own module and on a fixture file, by number and by name, and the
// sized forms. The program's own cursors are the system's.
const LoaderForm LOADER_FORMS[] = {
    {"menu.own-name", LoadedKind::Menu, Form::Own, -1, "MENU_1"},
    {"menu.file", LoadedKind::Menu, Form::File, 1, ""},
    {"menu.file-name", LoadedKind::Menu, Form::File, -1, "BAUM"},
    {"icon.own", LoadedKind::Icon, Form::Own, 1, ""},
    {"icon.own-name", LoadedKind::Icon, Form::Own, -1, "ICON_1"},
    {"icon.file", LoadedKind::Icon, Form::File, 1, ""},
    {"icon.file-name", LoadedKind::Icon, Form::File, -1, "PICTURE"},
    {"icon.sized-own", LoadedKind::Icon, Form::SizedOwn, 1, ""},
    {"icon.sized-file", LoadedKind::Icon, Form::SizedFile, 1, ""},
    {"bitmap.own", LoadedKind::Bitmap, Form::Own, 1, ""},
    {"bitmap.own-name", LoadedKind::Bitmap, Form::Own, -1, "BITMAP_1"},
    {"bitmap.file", LoadedKind::Bitmap, Form::File, 1, ""},
    {"bitmap.file-name", LoadedKind::Bitmap, Form::File, -1, "IMAGE"},
    {"cursor.own", LoadedKind::Cursor, Form::Own, 32649, ""},
    {"cursor.file", LoadedKind::Cursor, Form::File, 1, ""},
    {"cursor.file-name", LoadedKind::Cursor, Form::File, -1, "POINTER"},
    {"cursor.sized-own", LoadedKind::Cursor, Form::SizedOwn, 32649, ""},
    {"cursor.sized-file", LoadedKind::Cursor, Form::SizedFile, 1, ""},
    {"string.own", LoadedKind::String, Form::Own, 1, ""},
    {"string.file", LoadedKind::String, Form::File, 1, ""},
};

// An unknown name falls back to the first row, a menu. The callers here ask for "string.own" and
// "icon.file", which the table has.
const LoaderForm& FormNamed(const char* name)
{
    for (const LoaderForm& form : LOADER_FORMS)
        if (std::strcmp(form.name, name) == 0) return form;
    return LOADER_FORMS[0];
}

// Icons and cursors of the program's own module, loaded without a size, are treated as shared and
// not given back. The sized and file forms of the same kinds are the caller's to release.
bool IsShared(const LoaderForm& form)
{
    return form.form == Form::Own && (form.kind == LoadedKind::Icon || form.kind == LoadedKind::Cursor);
}

// One call of the form; for a text, the work cursor's moves are checked and
// the room given back.
Loaded CallForm(const LoaderForm& form, int32_t reportFlag, const std::string& file, FaultObservation* seen)
{
    Loaded loaded;
    const char* name = form.resourceName;
    switch (form.form) {
    case Form::Own:
        if (form.kind != LoadedKind::String) {
            loaded.handle = LoaderOf(form.kind).own(form.number, name, reportFlag);
            break;
        }
        // A text of the own module goes on into the file case, where one piece of code checks the
        // work cursor for both.
        [[fallthrough]];
    case Form::File: {
        if (form.kind != LoadedKind::String) {
            loaded.handle = LoaderOf(form.kind).full(form.number, name, reportFlag, file.c_str());
            break;
        }
        // The text is to be placed at the cursor as it stands now. This address is also where the
        // cursor goes back to, whether or not the load worked.
        char* start = WorkCursor;
        const char* text = form.form == Form::Own
                               ? LoadStringResource(start, form.number, STRING_MAXIMUM, reportFlag)
                               : LoadStringResource(start, form.number, STRING_MAXIMUM, reportFlag, file.c_str());
        if (seen && text != start) {
            Problem(*seen, "wrong", std::string("the text is not at the work cursor but at ") +
                                        (text ? "another address" : "a null pointer"));
        }
        // Copied now because the text lies in the work area, where the next use writes over it. A
        // pointer outside the area is not read.
        if (text && InWorkArea(const_cast<char*>(text))) loaded.text = text;
        // After loading "abc" the cursor has to be at start + 3, on the closing NUL, so that a
        // following append continues the text.
        if (seen && text == start && WorkCursor != start + loaded.text.size())
            Problem(*seen, "wrong", "the work cursor is not on the text's NUL");
        WorkCursor = start;
        break;
    }
    case Form::SizedOwn:
    case Form::SizedFile: {
        const char* sizedFile = form.form == Form::SizedOwn ? "" : file.c_str();
        // The table has sized rows for icons and cursors only, so whatever is not an icon is
        // loaded as a cursor here.
        loaded.handle = form.kind == LoadedKind::Icon
                            ? static_cast<void*>(LoadIconResource(form.number, name, reportFlag, sizedFile,
                                                                  SIZED_SIDE, SIZED_SIDE))
                            : static_cast<void*>(LoadCursorResource(form.number, name, reportFlag, sizedFile,
                                                                    SIZED_SIDE, SIZED_SIDE));
        break;
    }
    }
    return loaded;
}

// Clears `loaded` in both cases, so a handle is not released twice or used after it is gone.
void ReleaseForm(const LoaderForm& form, Loaded& loaded)
{
    if (!IsShared(form)) ReleaseLoaded(form.kind, loaded);
    loaded = Loaded{};
}

// Writes such as "CreateWindowExA=2" with spaces between imports. FaultPointsOf reads this form
// back, so both must change together. Imports not called or not refusable are left out.
std::string ImportCounts(const FaultInjection& faults)
{
    std::string out;
    for (int i = 0; i < FALLIBLE_IMPORT_COUNT; ++i) {
        if (!FALLIBLE_IMPORTS[i].refusable || !faults.Calls(i)) continue;
        if (!out.empty()) out += " ";
        out += std::string(FALLIBLE_IMPORTS[i].name) + "=" + std::to_string(faults.Calls(i));
    }
    return out;
}

// Copies the tallies into the observation, so it has to be called while the injection object still
// lives. The runners do so last in its scope.
void NoteFaults(const FaultInjection& faults, FaultObservation& seen)
{
    seen.counts = ImportCounts(faults);
    seen.refusals = faults.Refusals();
    seen.nullHeapCalls = faults.NullHeapCalls();
    seen.nullHeapCall = faults.FirstNullHeapCall();
}

// Makes one warm-up call, one call under the plan and one repeat, all between a single start-up
// and shutdown. The checks after the refused call stand before the repeat, which would otherwise
// blur what the refusal left.
void RunLoader(const LoaderForm& form, int32_t reportFlag, const FaultPlan& plan, FaultObservation& seen)
{
    const std::string file = FixturePath(FIXTURE_FILE);
    ReslibStartup();
    {
        // What a first call and a first box leave with the system for good.
        Loaded warm = CallForm(form, 0, file, nullptr);
        // Released again, so that only what the system itself keeps after a first load is in the
        // snapshot that follows.
        ReleaseForm(form, warm);
        if (reportFlag) WarmUpBox();
    }
    // The watcher starts before the snapshot and stops after the census, so what it holds itself
    // is on both sides of the comparison.
    BoxWatcher boxes(PaintedBoxes());
    const Holdings before = TakeHoldings();
    char* const cursor = WorkCursor;
    {
        FaultInjection faults(plan);
        faults.Arm(GetCurrentThreadId());
        SetLastError(UNTOUCHED_LAST_ERROR);
        Loaded loaded = CallForm(form, reportFlag, file, &seen);
        // Read straight after the call, before Disarm or the describing calls can change the last
        // error.
        seen.reason = GetLastError();
        faults.Disarm();
        // Taken before the repeat, whose own boxes are found by subtracting this: 1 box now and 2
        // at the end make 1 for the repeat.
        seen.boxes = static_cast<int>(boxes.Count());
        seen.failed = !loaded.Any();
        // A report is due only when the flag was set and the load failed; a success has to stay
        // without a box.
        seen.expectedBoxes = reportFlag && seen.failed ? 1 : 0;
        seen.result = DescribeLoaded(form.kind, loaded);
        ReleaseForm(form, loaded);
        if (WorkCursor != cursor) Problem(seen, "wrong", "the work cursor moved");
        CheckState(seen);
        // Comes after the release, or the loaded object itself would count as left behind.
        seen.census = SettledDifference(before);

        SetLastError(UNTOUCHED_LAST_ERROR);
        Loaded again = CallForm(form, reportFlag, file, nullptr);
        seen.againReason = GetLastError();
        seen.againBoxes = static_cast<int>(boxes.Count()) - seen.boxes;
        seen.again = DescribeLoaded(form.kind, again);
        ReleaseForm(form, again);
        NoteFaults(faults, seen);
    }
    const auto& shown = boxes.Stop();
    if (!shown.empty()) seen.boxText = shown[0].text;
    ReslibShutdown();
}

// ---- The set-up pairs ---------------------------------------------------------

// A start-up that says nothing counts as a success; one that returns a
// result is taken at its word.
template <typename Startup>
bool StartedUp(Startup startup)
{
    // `if constexpr` drops the branch that does not fit: a start-up returning void could not be
    // compared with 0, and the code would not compile.
    if constexpr (std::is_void_v<decltype(startup())>) {
        startup();
        return true;
    } else {
        return startup() != 0;
    }
}

// `reason` has meaning only together with `failed`; RunPair records 0 for a use that went through.
struct PairUse {
    std::string result;
    DWORD reason = 0;
    bool failed = false;
};

// What a program does between the pair: a text of the own module and an
// icon of a named file (the work area, the module table, the heaps); with
// windows, a window with a control.
PairUse UsePair(bool windows, FaultInjection* armed)
{
    PairUse use;
    // Set anew before each load, so that the reason read after a failure belongs to that load and
    // not to an earlier call.
    SetLastError(UNTOUCHED_LAST_ERROR);
    Loaded text = CallForm(FormNamed("string.own"), 0, "", nullptr);
    if (!text.Any()) {
        use.failed = true;
        use.reason = GetLastError();
        return use;
    }
    const std::string file = FixturePath(FIXTURE_FILE);
    SetLastError(UNTOUCHED_LAST_ERROR);
    Loaded icon = CallForm(FormNamed("icon.file"), 0, file, nullptr);
    if (!icon.Any()) {
        use.failed = true;
        use.reason = GetLastError();
        return use;
    }
    // What the test asks of the icon to tell it is no call of the pair.
    if (armed) armed->Disarm();
    // Describing the icon calls the system too. Those calls are kept out of the plan's reach by
    // disarming before and arming again after.
    use.result = DescribeLoaded(LoadedKind::String, text) + "; " + DescribeLoaded(LoadedKind::Icon, icon);
    if (armed) armed->Arm(GetCurrentThreadId());
    // An icon of a named file is not shared, so it is given back at once and the census after the
    // shutdown stays even.
    ReleaseLoaded(LoadedKind::Icon, icon);
    if (windows) {
        // The window and its control are not destroyed here. That is left to the shutdown, and the
        // census taken after it shows whether they went.
        const intptr_t window =
            CreateTopLevelWindow(SCENARIO_WINDOW_ID, 10, 10, 200, 100, WINDOW_INVISIBLE, "Faults");
        SetControlParent(CurrentWindowHandle());
        // The control needs the window as its parent, so it is not tried when the window failed.
        // The last error then still is the one from the window.
        const intptr_t control = window ? CreateTextControl(SCENARIO_CONTROL_ID, 5, 5, 100, 20, "text", 0) : 0;
        if (!window || !control) {
            use.failed = true;
            use.reason = GetLastError();
            // The text and icon did load, but a failed use reports no partial result.
            use.result.clear();
            return use;
        }
        use.result += "; window and control";
    }
    return use;
}

// A top-level window whose creation the system refused leaves its class
// registered, as the runtime's rule has it (the next window of that number
// takes it up, and nothing else is lost). The census is of what the
// runtime lost, so such classes go before it is taken.
constexpr ObjectId NUMBERS_OF_SCENARIO_WINDOWS = 100;  // the numbers the scenarios open windows under

void ForgetClassesOfRefusedWindows(const FaultPlan& plan)
{
    // Other plans leave no such class, and one still registered after them must show in the
    // census. Any() comes first because only a plan with a point has an import to look up.
    if (!plan.Any() || std::string(FALLIBLE_IMPORTS[plan.import].name) != "CreateWindowExA") return;
    for (ObjectId id = 0; id < NUMBERS_OF_SCENARIO_WINDOWS; ++id) {
        // Writes the name for this number into WindowClassName, which the next line uses. Numbers
        // without a registered class simply make UnregisterClassA fail.
        FormatWindowClassName(id);
        UnregisterClassA(WindowClassName, ProgramInstance);
    }
}

void RuntimeShutdownAndHeap()
{
    RuntimeShutdown();
    // The main heap outlives the pair: the caller ends it.
    if (MainHeap) HeapDestroy(MainHeap);
    // Set to null so that TakeHoldings does not walk a destroyed heap and the next start-up begins
    // without one.
    MainHeap = nullptr;
}

// Goes through the pair three times: to warm up, under the plan, and with nothing refused.
// `runtime` chooses the runtime's pair, with a window, or the library's pair alone.
void RunPair(bool runtime, const FaultPlan& plan, FaultObservation& seen)
{
    // The classes are registered and removed under this instance, and no program entry has set it
    // in these scenarios.
    ProgramInstance = GetModuleHandleA(nullptr);
    // What the system keeps after a first round (the code-page tables it
    // maps for the library's texts; after a first window, the runtime's
    // template class, which stays registered): there before the census.
    if (runtime) {
        if (StartedUp(RuntimeStartup)) UsePair(true, nullptr);
        RuntimeShutdownAndHeap();
    } else {
        if (StartedUp(ReslibStartup)) UsePair(false, nullptr);
        ReslibShutdown();
    }
    // Taken after a shutdown, because the census it is compared with is also taken after one. What
    // the pair itself holds while running is on neither side.
    const Holdings before = TakeHoldings();
    {
        FaultInjection faults(plan);
        faults.Arm(GetCurrentThreadId());
        SetLastError(UNTOUCHED_LAST_ERROR);
        const bool started = runtime ? StartedUp(RuntimeStartup) : StartedUp(ReslibStartup);
        if (!started) {
            seen.failed = true;
            seen.reason = GetLastError();
        } else {
            const PairUse use = UsePair(runtime, &faults);
            seen.failed = use.failed;
            // A successful use is several calls, and the last error after them says nothing about
            // the whole, so it is recorded as 0, which is what the checker expects of a success.
            seen.reason = use.failed ? use.reason : 0;
            seen.result = use.result;
            CheckState(seen);
        }
        // Looked at before the shutdown below, which may clear away what a failed start-up left
        // and so hide it.
        if (!started && (MainHeap || NodeHeap || WorkCursor))
            Problem(seen, "wrong", "a start-up that failed left heaps or the work area behind");
        // Still under the plan, so refusals can also hit the shutdown, and it runs even when the
        // start-up failed. Disarming comes after it.
        if (runtime) {
            RuntimeShutdownAndHeap();
        } else {
            ReslibShutdown();
        }
        faults.Disarm();
        // Has to come before the census, where the classes the runtime keeps by rule would look
        // like a loss.
        ForgetClassesOfRefusedWindows(plan);
        seen.expectedBoxes = 0;
        seen.census = SettledDifference(before);

        // Start-up, use, shutdown once more, nothing refused.
        SetLastError(UNTOUCHED_LAST_ERROR);
        const bool again = runtime ? StartedUp(RuntimeStartup) : StartedUp(ReslibStartup);
        // A second start-up that fails is written down as a failed use with its own last error, so
        // that the checker sees it in againReason.
        const PairUse use = again ? UsePair(runtime, nullptr) : PairUse{"", GetLastError(), true};
        seen.again = use.result;
        seen.againReason = use.failed ? use.reason : 0;
        if (runtime) {
            RuntimeShutdownAndHeap();
        } else {
            ReslibShutdown();
        }
        NoteFaults(faults, seen);
    }
}

// ---- The work area and string variables ----------------------------------------

struct VariableRound {
    int assigned = 0;  // hold the new text
    int kept = 0;      // kept the text they had
};

// Assigns each variable a text of the round from the work area; a variable
// must then hold the new text or keep what it had, and the room comes back.
VariableRound AssignRound(StringVariable* variables, const char* word, FaultObservation* seen)
{
    VariableRound round;
    for (int i = 0; i < STRING_VARIABLES; ++i) {
        // A copy, not the pointer: the assignment may free or replace the old text, and it is
        // needed afterwards to tell whether the variable kept it.
        const std::string old = variables[i] ? variables[i] : "";
        const bool hadText = variables[i] != nullptr;
        const std::string text = std::string(word) + " " + std::to_string(i);
        // The new text is built at the cursor, and its start is what the assignment takes. The
        // cursor must then be back here, or each assignment would use up work area.
        char* start = WorkCursor;
        WorkAppendText(text.c_str());
        StringAssignFromWork(&variables[i], start);
        const std::string now = variables[i] ? variables[i] : "";
        if (seen && WorkCursor != start) Problem(*seen, "wrong", "the work cursor did not come back");
        if (now == text) {
            ++round.assigned;
        } else if ((hadText && now == old) || (!hadText && !variables[i])) {
            // A refused assignment is sound when nothing changed: the old text is still there, or
            // a variable without a text still has none.
            ++round.kept;
        } else if (seen) {
            // A text that became empty was lost without a word, so it counts as silent. Any other
            // content is a wrong result.
            Problem(*seen, hadText && now.empty() ? "silent" : "wrong",
                    "variable " + std::to_string(i) + " held \"" + old + "\", now \"" + now + "\"");
        }
    }
    return round;
}

// The first round fills empty variables, the second replaces texts already held, so refusals reach
// both ways. With nothing refused the result reads "assigned 40 (kept 0), again 40 (kept 0),
// copies 8".
std::string StringVariablesRun(FaultObservation* seen, bool* allNew)
{
    StringVariable variables[STRING_VARIABLES] = {};
    StringVariable copies[FRESH_COPIES] = {};
    const VariableRound first = AssignRound(variables, "Text", seen);
    const VariableRound second = AssignRound(variables, "Neuer Text", seen);
    int copied = 0;
    for (int i = 0; i < FRESH_COPIES; ++i) {
        const std::string text = "Kopie " + std::to_string(i);
        const int32_t length = StringNewCopy(&copies[i], text.c_str());
        // The length counts the closing NUL: "Kopie 3" has 7 characters, so 8 is expected. Both
        // the number and the text must fit before the copy counts.
        if (length == static_cast<int32_t>(text.size()) + 1 && copies[i] && text == copies[i]) {
            ++copied;
        } else if (seen && (length != 0 || copies[i])) {
            Problem(*seen, "wrong", "copy " + std::to_string(i) + " gave " + std::to_string(length));
        }
    }
    // Freed within the run, so that the census taken after it has to come out even, whatever was
    // refused.
    for (StringVariable variable : variables) StringFree(variable);
    for (StringVariable copy : copies) StringFree(copy);
    *allNew = first.assigned == STRING_VARIABLES && second.assigned == STRING_VARIABLES && copied == FRESH_COPIES;
    return "assigned " + std::to_string(first.assigned) + " (kept " + std::to_string(first.kept) + "), again " +
           std::to_string(second.assigned) + " (kept " + std::to_string(second.kept) + "), copies " +
           std::to_string(copied);
}

void RunStringVariables(const FaultPlan& plan, FaultObservation& seen)
{
    ReslibStartup();
    const Holdings before = TakeHoldings();
    {
        FaultInjection faults(plan);
        faults.Arm(GetCurrentThreadId());
        bool allNew = false;
        seen.result = StringVariablesRun(&seen, &allNew);
        faults.Disarm();
        // One assignment or copy missing makes the run a failure, which allows its counts to
        // differ from the clean run's. A run that claims full success still has to match them.
        seen.failed = !allNew;
        // The run is many calls, and no single last error speaks for them, so the checker is told
        // to look for no reason.
        seen.reasonKind = ReasonKind::None;
        seen.expectedBoxes = 0;
        CheckState(seen);
        seen.census = SettledDifference(before);
        // Runs without an observation, so problems are not written down again. Damage left by the
        // refusal shows as counts that differ from the clean run's.
        seen.again = StringVariablesRun(nullptr, &allNew);
        NoteFaults(faults, seen);
    }
    ReslibShutdown();
}

// ---- The modal box ----------------------------------------------------------

void RunModalBox(const FaultPlan& plan, FaultObservation& seen)
{
    ProgramInstance = GetModuleHandleA(nullptr);
    RuntimeStartup();
    CreateTopLevelWindow(SCENARIO_WINDOW_ID, 10, 10, 200, 100, 0, "Faults");
    // Kept for the check after the box, which asks whether this window can be used again.
    HWND window = CurrentWindowHandle();
    BoxWatcher boxes(PaintedBoxes());
    // Goes through the same function as the box under test, so what a first box leaves with the
    // system is there before the snapshot. `warm` keeps it out of the counts below.
    MessageBoxModal("Info", "warm-up", MB_OK | MB_ICONINFORMATION);
    const size_t warm = boxes.Count();
    const Holdings before = TakeHoldings();
    {
        FaultInjection faults(plan);
        faults.Arm(GetCurrentThreadId());
        SetLastError(UNTOUCHED_LAST_ERROR);
        const int answer = MessageBoxModal("Info", "Eine Meldung", MB_OK | MB_ICONINFORMATION);
        seen.reason = GetLastError();
        faults.Disarm();
        seen.boxes = static_cast<int>(boxes.Count() - warm);
        // A message box answers 0 only when it could not be shown, so 0 is the failure value here.
        // No box is then expected, where a success must have shown exactly one.
        seen.failed = answer == 0;
        seen.result = seen.failed ? "" : "answer " + std::to_string(answer);
        seen.expectedBoxes = seen.failed ? 0 : 1;
        // A modal box disables its owner while it is open. If that were not undone, the program
        // would no longer take input, also after a refused box.
        if (!IsWindowEnabled(window)) Problem(seen, "wrong", "the window stays disabled after the box");
        CheckState(seen);
        seen.census = SettledDifference(before);
        SetLastError(UNTOUCHED_LAST_ERROR);
        const int again = MessageBoxModal("Info", "Eine Meldung", MB_OK | MB_ICONINFORMATION);
        seen.againReason = again ? 0 : GetLastError();
        seen.again = again ? "answer " + std::to_string(again) : "";
        // The box is the result here, not a report.
        seen.againBoxes = static_cast<int>(boxes.Count() - warm) - seen.boxes - 1;
        NoteFaults(faults, seen);
    }
    boxes.Stop();
    RuntimeShutdownAndHeap();
}

// ---- The demo, from its start to its close box ----------------------------------

// What the program left in its main heap as it destroys it.
std::string DemoEndState;

// Counts the records of the array that hold a window, the spare ones behind `limit` included, and
// then the nodes of the dynamic list, which count as in use by being linked.
template <typename Table>
int RecordsInUse(const Table& table)
{
    int count = 0;
    if (table.records)
        for (int32_t i = 0; i < table.limit + TABLE_SPARE_RECORDS; ++i)
            if (table.records[i].window) ++count;
    for (const ListNode* node = table.dynamicList.head; node; node = node->next) ++count;
    return count;
}

// Called on a heap's destruction and has to run while the heap still stands, since it reads the
// tables and walks the blocks. Other heaps are passed over; if the main heap is not destroyed,
// DemoEndState stays empty.
void NoteDemoEnd(HANDLE heap)
{
    if (heap != MainHeap || !heap) return;
    DemoEndState = "window records at the end=" + std::to_string(RecordsInUse(WindowTable)) +
                   ", control records at the end=" + std::to_string(RecordsInUse(ControlTable)) +
                   ", main heap blocks at the end=" + std::to_string(BusyBlocks(heap).size());
}

// Takes the place of ExitProcess during the demo. Only the demo's thread ends, with the program's
// exit code as its own, and the test lives on to read it.
__attribute__((noreturn)) void WINAPI EndThreadInstead(UINT exitCode)
{
    ExitThread(exitCode);
}

// Has no return of its own: it counts on ProgramMain ending through ExitProcess, which the hook
// turns into the end of this thread.
DWORD WINAPI RunProgramMain(void*)
{
    ProgramMain(GetModuleHandleA(nullptr), nullptr, GetCommandLineA(), SW_SHOWDEFAULT);
}

struct WindowSearch {
    HWND found = nullptr;
};

BOOL CALLBACK FindVisible(HWND window, LPARAM data)
{
    // Skips hidden windows and "#32770", the class of dialogs and message boxes, so that a report
    // box is not taken for the demo's window. TRUE goes on to the next window, FALSE stops at the
    // first that fits.
    if (!IsWindowVisible(window) || ClassNameOf(window) == "#32770") return TRUE;
    reinterpret_cast<WindowSearch*>(data)->found = window;
    return FALSE;
}

// Gives null as long as the thread shows no window of its own, which lets RunDemo ask again and
// again.
HWND VisibleWindowOf(DWORD threadId)
{
    WindowSearch search;
    EnumThreadWindows(threadId, FindVisible, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

constexpr char ICONLESS_CLASS[] = "FaultsIconless";

void ShowIconlessWindow()
{
    // Zeroed, so the class has no icon, which is the case to be warmed up.
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = ICONLESS_CLASS;
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, ICONLESS_CLASS, "Faults", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100,
                                  nullptr, nullptr, windowClass.hInstance, nullptr);
    // Paints at once and then handles the waiting messages, so the system has done its work for a
    // shown window before this one goes.
    UpdateWindow(window);
    PumpMessages();
    // The window goes first, because a class cannot be unregistered while a window of it exists.
    DestroyWindow(window);
    UnregisterClassA(ICONLESS_CLASS, windowClass.hInstance);
}

// Runs the whole program on a second thread, closes its window from here and waits for the end.
// Both waits are bounded, so a stuck demo is reported instead of blocking the child.
void RunDemo(const FaultPlan& plan, FaultObservation& seen)
{
    // What the system makes (and keeps for good) for a shown window whose
    // class has no icon: there before the census.
    ShowIconlessWindow();
    const Holdings before = TakeHoldings();
    // Plain options, as the boxes come from the demo's thread and PaintedBoxes would watch only
    // this one.
    BoxWatchOptions options;
    BoxWatcher boxes(options);
    {
        FaultInjection faults(plan);
        faults.OnHeapDestroy(NoteDemoEnd);
        ImportHook<decltype(&ExitProcess)> exitHook(ImportSlot_ExitProcess, EndThreadInstead);
        DWORD threadId = 0;
        // Starts suspended because the injection needs the thread's id: the thread must be armed
        // before its first call, or early calls would escape the plan.
        HANDLE thread = CreateThread(nullptr, 0, RunProgramMain, nullptr, CREATE_SUSPENDED, &threadId);
        faults.Arm(threadId);
        ResumeThread(thread);
        HWND window = nullptr;
        // Ends as soon as the demo shows a window or is over. A program that fails early leaves
        // `window` null, and no close message is posted.
        const bool moved = WaitUntil([&] {
            return WaitForSingleObject(thread, 0) == WAIT_OBJECT_0 || (window = VisibleWindowOf(threadId)) != nullptr;
        }, DEMO_STEP_MS);
        // The close box raises the close event, as WM_CLOSE does.
        if (window) PostMessageA(window, WM_CLOSE, 0, 0);
        if (!moved || WaitForSingleObject(thread, DEMO_STEP_MS) != WAIT_OBJECT_0) {
            Problem(seen, "hang", window ? "the demo did not end after its close box"
                                         : "the demo shows no window and does not end");
            // Written down with the stuck thread still running. FaultChild ends the process with
            // its own exit code once it finds the "hang:" problem.
            NoteFaults(faults, seen);
            return;  // the caller writes this down and ends the process
        }
        DWORD exitCode = 0;
        GetExitCodeThread(thread, &exitCode);
        CloseHandle(thread);
        faults.Disarm();
        // Both are needed for a success: a demo that ends with 0 but showed no window failed, and
        // the checker calls that silent.
        seen.failed = !window || exitCode != 0;
        seen.reasonKind = ReasonKind::ExitCode;
        seen.reason = exitCode;
        seen.result = std::string(window ? "window shown" : "no window") + ", exit " + std::to_string(exitCode);
        if (!seen.failed) seen.result = "window shown, exit 0";
        ForgetClassesOfRefusedWindows(plan);
        // Joined with ", " so that CountsWithin can read the heap's end state and the process's
        // changes as one list of counts.
        seen.census = DemoEndState + ", " + DescribeChange(before, TakeHoldings());
        // The same fixed text in the clean run and the refused ones, so the checker's comparison
        // of the repeats finds nothing.
        seen.again = "not repeated: a process runs the program once";
        NoteFaults(faults, seen);
    }
    seen.boxes = static_cast<int>(boxes.Count());
    const auto& shown = boxes.Stop();
    if (!shown.empty()) seen.boxText = shown[0].text;
}

// ---- The list ----------------------------------------------------------------

constexpr char REPORT_SUFFIX[] = ".1";

// Twenty loader forms with two scenarios each and five more make 45. The flag is set where a
// scenario can show a box or makes a window, and those get the longer bound.
std::vector<FaultScenario> MakeScenarios()
{
    std::vector<FaultScenario> all;
    for (const LoaderForm& form : LOADER_FORMS) {
        all.push_back({std::string(form.name) + ".0", false, LOADER_BOUND_MS});
        all.push_back({std::string(form.name) + REPORT_SUFFIX, true, DESKTOP_BOUND_MS});
    }
    all.push_back({"pair.reslib", false, LOADER_BOUND_MS});
    all.push_back({"pair.runtime", true, DESKTOP_BOUND_MS});
    all.push_back({"string-variables", false, LOADER_BOUND_MS});
    all.push_back({"modal-box", true, DESKTOP_BOUND_MS});
    // 30000 + 2 * 5000 = 40000 ms, which leaves room for both waits of RunDemo.
    all.push_back({"demo", true, DESKTOP_BOUND_MS + 2 * DEMO_STEP_MS});
    return all;
}

// Keeps a value on one line, since a newline ends an entry and a census contains some. The
// backslash is doubled so that a path such as C:\neu does not come back with a line break in it.
std::string Escape(const std::string& value)
{
    std::string out;
    for (char c : value) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else {
            out += c;
        }
    }
    return out;
}

// Undoes Escape. A single backslash at the end of a text cut short is kept as it is instead of
// reading past the end.
std::string Unescape(const std::string& value)
{
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const char next = value[++i];
        out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return out;
}

}  // namespace

std::string SerializeObservation(const FaultObservation& seen)
{
    std::string out;
    auto line = [&](const char* key, const std::string& value) { out += std::string(key) + "=" + Escape(value) + "\n"; };
    line("refusals", std::to_string(seen.refusals));
    line("counts", seen.counts);
    line("failed", seen.failed ? "1" : "0");
    line("reasonKind", std::to_string(static_cast<int>(seen.reasonKind)));
    line("result", seen.result);
    line("reason", std::to_string(seen.reason));
    line("expectedBoxes", std::to_string(seen.expectedBoxes));
    line("boxes", std::to_string(seen.boxes));
    line("boxText", seen.boxText);
    // One line per problem under the same key; ParseObservation appends them in this order.
    for (const std::string& problem : seen.problems) line("problem", problem);
    line("census", seen.census);
    line("again", seen.again);
    line("againReason", std::to_string(seen.againReason));
    line("againBoxes", std::to_string(seen.againBoxes));
    line("nullHeapCalls", std::to_string(seen.nullHeapCalls));
    line("nullHeapCall", seen.nullHeapCall);
    // Stands last, so a file that was cut off lacks it and the run counts as not finished.
    if (seen.finished) line("finished", "1");
    return out;
}

// Reads what SerializeObservation wrote. Missing keys keep their defaults and unknown ones are
// passed over, so an empty text gives an observation that is not finished.
FaultObservation ParseObservation(const std::string& text)
{
    FaultObservation seen;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        // Splits at the first '=' only, because a value may hold more of them, as counts and the
        // demo's census do.
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = line.substr(0, equals);
        const std::string value = Unescape(line.substr(equals + 1));
        // Serves the signed fields. The two DWORD reasons are read again with strtoul, since a
        // long has 32 bits on Windows and a code such as 3221225477 would be capped.
        const long number = std::strtol(value.c_str(), nullptr, 10);
        if (key == "refusals") seen.refusals = static_cast<int32_t>(number);
        else if (key == "counts") seen.counts = value;
        else if (key == "failed") seen.failed = number != 0;
        else if (key == "reasonKind") seen.reasonKind = static_cast<ReasonKind>(number);
        else if (key == "result") seen.result = value;
        else if (key == "reason") seen.reason = static_cast<DWORD>(std::strtoul(value.c_str(), nullptr, 10));
        else if (key == "expectedBoxes") seen.expectedBoxes = static_cast<int>(number);
        else if (key == "boxes") seen.boxes = static_cast<int>(number);
        else if (key == "boxText") seen.boxText = value;
        else if (key == "problem") seen.problems.push_back(value);
        else if (key == "census") seen.census = value;
        else if (key == "again") seen.again = value;
        else if (key == "againReason") seen.againReason = static_cast<DWORD>(std::strtoul(value.c_str(), nullptr, 10));
        else if (key == "againBoxes") seen.againBoxes = static_cast<int>(number);
        else if (key == "nullHeapCalls") seen.nullHeapCalls = static_cast<int32_t>(number);
        else if (key == "nullHeapCall") seen.nullHeapCall = value;
        else if (key == "finished") seen.finished = number != 0;
    }
    return seen;
}

// Built once and kept until the process ends, so the pointers FindFaultScenario hands out stay
// valid.
const std::vector<FaultScenario>& FaultScenarios()
{
    static const std::vector<FaultScenario> all = MakeScenarios();
    return all;
}

// Compares whole names and gives null for an unknown one, which the caller has to test.
const FaultScenario* FindFaultScenario(const std::string& name)
{
    for (const FaultScenario& scenario : FaultScenarios())
        if (scenario.name == name) return &scenario;
    return nullptr;
}

FaultObservation RunFaultScenario(const FaultScenario& scenario, const FaultPlan& plan)
{
    FaultObservation seen;
    const std::string& name = scenario.name;
    if (name == "pair.reslib" || name == "pair.runtime") {
        RunPair(name == "pair.runtime", plan, seen);
    } else if (name == "string-variables") {
        RunStringVariables(plan, seen);
    } else if (name == "modal-box") {
        RunModalBox(plan, seen);
    } else if (name == "demo") {
        RunDemo(plan, seen);
    } else {
        for (const LoaderForm& form : LOADER_FORMS) {
            // The dot at the end keeps forms apart that begin alike: "icon.own." does not fit
            // "icon.own-name.1". What follows the dot is the report flag, "1" or "0".
            const std::string prefix = std::string(form.name) + ".";
            if (name.compare(0, prefix.size(), prefix) != 0) continue;
            RunLoader(form, name.substr(prefix.size()) == "1" ? 1 : 0, plan, seen);
            break;
        }
    }
    // Reached only when the runner came back, so a crash on the way leaves no finished
    // observation. A demo that hangs also gets here and is told apart by the child's exit code.
    seen.finished = true;
    return seen;
}
