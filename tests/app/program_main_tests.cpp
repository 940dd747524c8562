// The program's own start-up and shutdown, run for real: ProgramMain on a
// thread of its own, with the system calls that mark each step recorded
// through the import slots, and ExitProcess ending that thread instead of
// this process. The window is closed as the close box would (WM_CLOSE).
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include "app/demo_state.h"
#include "app/program_main.h"
#include "vantrel/vantrel.h"
#include "runtime/heaps.h"
#include "runtime/module_table.h"
#include "vantrel/core.h"
#include "runtime/work_area.h"
#include "tests/support/call_recorder.h"
#include "tests/support/import_slots.h"
#include "tests/support/wait.h"
#include "ui/controls/basic_controls.h"
#include "ui/controls/control_table.h"
#include "ui/windows/window_system.h"

using namespace vantrel;

namespace {

constexpr DWORD WAIT_MS = 10000;

// One recorded call: the function and what it was given, with the handle
// kept so that it can be named once the run is over.
struct Call {
    std::string function;
    std::string argument;
    intptr_t handle = 0;
};

// What the start-up had done at some moments: ProgramMain's first heap
// creation (the state must be cleared by then) and its first region cursor
// (the runtime must be set up and no window open yet); and the calls that
// mark ControlsInit and LibraryStartup, which show what is set up before
// and after them.
struct Snapshot {
    bool taken = false;
    bool demoStateClear = false;
    HANDLE mainHeap = nullptr;
    HINSTANCE instance = nullptr;
    char* workArea = nullptr;
    void* moduleRecords = nullptr;
    void* controlRecords = nullptr;
    HWND window = nullptr;
};

DWORD RecordedThread;
std::vector<Call> Calls;
Snapshot AtFirstHeap;
Snapshot AtFirstRegionCursor;
Snapshot AtCommonControls;
Snapshot AtLibraryStartup;
HWND TopLevelWindow;  // the last top-level window the recorded thread opened
HANDLE FirstHeap;     // the main heap: created first, with 4000 bytes
HANDLE SecondHeap;    // the node heap

bool Recording()
{
    return RecordedThread == GetCurrentThreadId();
}

void Record(const char* function, std::string argument = "", intptr_t handle = 0)
{
    if (Recording()) Calls.push_back({function, std::move(argument), handle});
}

Snapshot TakeSnapshot()
{
    Snapshot s;
    s.taken = true;
    const DemoRecord clear{};
    s.demoStateClear = memcmp(&DemoState, &clear, sizeof clear) == 0;
    s.mainHeap = MainHeap;
    s.instance = ProgramInstance;
    s.workArea = StringWorkArea;
    s.moduleRecords = ModuleTable.records;
    s.controlRecords = ControlTable.records;
    s.window = CurrentWindowHandle();
    return s;
}

std::string Number(uintptr_t value)
{
    return std::to_string(value);
}

// The end of ProgramMain: the recorded thread ends here, the process goes on.
__attribute__((noreturn)) void WINAPI EndThreadInstead(UINT exitCode)
{
    Record("ExitProcess", Number(exitCode));
    ExitThread(exitCode);
}

// A release of one handle, recorded with the handle before it is made.
template <auto* Slot>
void RecordRelease(CallRecorder& recorder, const char* function)
{
    recorder.Before<Slot>([function](auto handle) { Record(function, "", reinterpret_cast<intptr_t>(handle)); });
}

// The calls that mark the steps, for the life of one recorded run.
class StepRecorder {
public:
    explicit StepRecorder(DWORD threadId) : calls_(threadId)
    {
        Calls.clear();
        AtFirstHeap = Snapshot{};
        AtFirstRegionCursor = Snapshot{};
        AtCommonControls = Snapshot{};
        AtLibraryStartup = Snapshot{};
        TopLevelWindow = nullptr;
        FirstHeap = SecondHeap = nullptr;
        RecordedThread = threadId;

        calls_.Before<&ImportSlot_HeapCreate>([](DWORD, SIZE_T, SIZE_T) {
            if (!AtFirstHeap.taken) AtFirstHeap = TakeSnapshot();
        });
        calls_.After<&ImportSlot_HeapCreate>([](HANDLE heap, DWORD options, SIZE_T initial, SIZE_T maximum) {
            Record("HeapCreate", Number(options) + "," + Number(initial) + "," + Number(maximum),
                   reinterpret_cast<intptr_t>(heap));
            (FirstHeap ? SecondHeap : FirstHeap) = heap;
        });
        calls_.Before<&ImportSlot_RegisterClassA>([](const WNDCLASSA* windowClass) {
            Record("RegisterClassA", windowClass->lpszClassName);
        });
        calls_.Before<&ImportSlot_InitCommonControls>([] {
            if (!AtCommonControls.taken) AtCommonControls = TakeSnapshot();
            Record("InitCommonControls");
        });
        calls_.Before<&ImportSlot_SetErrorMode>([](UINT mode) {
            if (!AtLibraryStartup.taken) AtLibraryStartup = TakeSnapshot();
            Record("SetErrorMode", Number(mode));
        });
        calls_.Before<&ImportSlot_LoadCursorA>([](HINSTANCE, LPCSTR name) {
            const uintptr_t number = reinterpret_cast<uintptr_t>(name);
            if (number == 32649 && !AtFirstRegionCursor.taken) AtFirstRegionCursor = TakeSnapshot();
        });
        calls_.After<&ImportSlot_LoadCursorA>([](HCURSOR, HINSTANCE, LPCSTR name) {
            Record("LoadCursorA", IS_INTRESOURCE(name) ? Number(reinterpret_cast<uintptr_t>(name)) : std::string(name));
        });
        calls_.After<&ImportSlot_CreateWindowExA>([](HWND window, DWORD, LPCSTR className, LPCSTR, DWORD, int, int,
                                                     int, int, HWND parent, HMENU, HINSTANCE, LPVOID) {
            if (!parent) {
                Record("CreateWindowExA", className, reinterpret_cast<intptr_t>(window));
                TopLevelWindow = window;
            } else if (parent == TopLevelWindow) {
                // The controls are checked one by one by the demo window's tests.
                Record("CreateWindowExA", "control");
            }
        });
        RecordRelease<&ImportSlot_DestroyMenu>(calls_, "DestroyMenu");
        RecordRelease<&ImportSlot_DestroyIcon>(calls_, "DestroyIcon");
        RecordRelease<&ImportSlot_DeleteObject>(calls_, "DeleteObject");
        RecordRelease<&ImportSlot_DestroyCursor>(calls_, "DestroyCursor");
        RecordRelease<&ImportSlot_FreeLibrary>(calls_, "FreeLibrary");
        RecordRelease<&ImportSlot_DestroyWindow>(calls_, "DestroyWindow");
        RecordRelease<&ImportSlot_HeapDestroy>(calls_, "HeapDestroy");
    }
    ~StepRecorder() { RecordedThread = 0; }

private:
    CallRecorder calls_;
    ImportHook<decltype(&ExitProcess)> exitProcess_{ImportSlot_ExitProcess, EndThreadInstead};
};

using HandleNames = std::vector<std::pair<intptr_t, std::string>>;

// The recorded calls, one line each with their handles named; a run of
// equal lines is one line with its count. The controls' own deletions of
// objects the test does not name are theirs, not a step of the order.
std::vector<std::string> Trace(const HandleNames& names)
{
    std::vector<std::string> lines;
    std::string last;
    int repeats = 0;
    auto flush = [&] {
        if (repeats) lines.push_back(repeats == 1 ? last : last + " x" + std::to_string(repeats));
        repeats = 0;
    };
    for (const Call& call : Calls) {
        std::string line = call.function + "(" + call.argument;
        if (call.handle) {
            const char* name = nullptr;
            for (const auto& known : names)
                if (known.first == call.handle) name = known.second.c_str();
            if (!name && call.function == "DeleteObject") continue;
            line += std::string(call.argument.empty() ? "" : " -> ") + (name ? name : "unknown handle");
        }
        line += ")";
        if (line != last) flush();
        last = line;
        ++repeats;
    }
    flush();
    return lines;
}

std::string Listing(const std::vector<std::string>& lines)
{
    std::string all;
    for (size_t i = 0; i < lines.size(); ++i) all += "  " + std::to_string(i + 1) + ". " + lines[i] + "\n";
    return all;
}

DWORD WINAPI RunProgramMain(void*)
{
    ProgramMain(GetModuleHandleA(nullptr), nullptr, GetCommandLineA(), SW_SHOWDEFAULT);
}

// A fresh process starts with every runtime variable zero; these runs share
// one process, so the state a run relies on being zero is made so, and the
// demo's record is filled with junk that ProgramMain must clear itself.
void AsAtProcessStart()
{
    StringWorkArea = nullptr;
    WorkCursor = nullptr;
    ModuleTable = ModuleTableType{};
    ControlTable = ControlTableType{};
    MainHeap = reinterpret_cast<HANDLE>(0x1234);
    memset(&DemoState, 0x5A, sizeof DemoState);
}

TEST(ProgramMainTest, RunsEveryStepOnceInItsOrderAndEndsWithExitCodeZero)
{
    AsAtProcessStart();
    HANDLE thread = CreateThread(nullptr, 0, RunProgramMain, nullptr, CREATE_SUSPENDED, nullptr);
    ASSERT_NE(thread, nullptr);
    {
        StepRecorder recorder(GetThreadId(thread));
        ResumeThread(thread);
        // The window's close box raises the close event, as WM_CLOSE does.
        ASSERT_TRUE(WaitUntil([] { return TopLevelWindow && IsWindow(TopLevelWindow); }, WAIT_MS))
            << "no demo window appeared";
        PostMessageA(TopLevelWindow, WM_CLOSE, 0, 0);
        ASSERT_EQ(WaitForSingleObject(thread, WAIT_MS), WAIT_OBJECT_0) << "ProgramMain did not end";
    }
    DWORD exitCode = 1234;
    GetExitCodeThread(thread, &exitCode);
    CloseHandle(thread);
    EXPECT_EQ(exitCode, 0u);

    ASSERT_TRUE(AtFirstHeap.taken);
    EXPECT_TRUE(AtFirstHeap.demoStateClear) << "DemoState is not cleared before the first step";
    EXPECT_EQ(AtFirstHeap.mainHeap, nullptr) << "the main heap handle is not cleared before the first step";
    EXPECT_EQ(AtFirstHeap.instance, GetModuleHandleA(nullptr)) << "ProgramInstance is not set first";
    ASSERT_TRUE(AtFirstRegionCursor.taken) << "region cursor 32649 was never requested";
    EXPECT_NE(AtFirstRegionCursor.workArea, nullptr) << "cursors requested before WorkAreaInit";
    EXPECT_NE(AtFirstRegionCursor.moduleRecords, nullptr) << "cursors requested before ModuleTableInit";
    EXPECT_EQ(AtFirstRegionCursor.window, nullptr) << "cursors requested after the window was opened";

    const HandleNames names = {
        {reinterpret_cast<intptr_t>(FirstHeap), "main heap"},
        {reinterpret_cast<intptr_t>(SecondHeap), "node heap"},
        {reinterpret_cast<intptr_t>(TopLevelWindow), "demo window"},
        {reinterpret_cast<intptr_t>(DemoState.menu), "menu"},
        {reinterpret_cast<intptr_t>(DemoState.iconByNumber), "iconByNumber"},
        {reinterpret_cast<intptr_t>(DemoState.iconByName), "iconByName"},
        {reinterpret_cast<intptr_t>(DemoState.bitmapByNumber), "bitmapByNumber"},
        {reinterpret_cast<intptr_t>(DemoState.bitmapByName), "bitmapByName"},
        {reinterpret_cast<intptr_t>(DemoState.regionCursor[0]), "regionCursor 1"},
        {reinterpret_cast<intptr_t>(DemoState.regionCursor[1]), "regionCursor 2"},
        {reinterpret_cast<intptr_t>(DemoState.regionCursor[2]), "regionCursor 3"},
        {reinterpret_cast<intptr_t>(DemoState.regionCursor[3]), "regionCursor 4"},
        {reinterpret_cast<intptr_t>(DemoState.regionCursor[4]), "regionCursor 5"},
    };
    // The marks each step leaves in the system, in the order of the steps.
    const std::vector<std::string> expected = {
        "HeapCreate(0,4000,0 -> main heap)",
        "HeapCreate(0,1024,0 -> node heap)",
        "LoadCursorA(32512)",  // InitWindowSystem: the class cursor and the template class
        "RegisterClassA(TemplateClass)",
        "InitCommonControls()",  // ControlsInit
        "SetErrorMode(1)",       // LibraryStartup
        "LoadCursorA(32649)",    // LoadDemoCursors, in load order
        "LoadCursorA(32659)",
        "LoadCursorA(32660)",
        "LoadCursorA(32661)",
        "LoadCursorA(32662)",
        "RegisterClassA(WindowClass_0)",  // BuildDemoWindow
        "CreateWindowExA(WindowClass_0 -> demo window)",
        "CreateWindowExA(control) x18",
        // RunDemoEventLoop, until the close request; then ReleaseDemoResources
        "DestroyMenu(menu)",
        "DestroyIcon(iconByNumber)",
        "DestroyIcon(iconByName)",
        "DeleteObject(bitmapByNumber)",
        "DeleteObject(bitmapByName)",
        "DestroyCursor(regionCursor 1)",
        "DestroyCursor(regionCursor 2)",
        "DestroyCursor(regionCursor 3)",
        "DestroyCursor(regionCursor 4)",
        "DestroyCursor(regionCursor 5)",
        "SetErrorMode(0)",             // RuntimeShutdown: LibraryShutdown,
        "DestroyWindow(demo window)",  // DestroyAllWindows (no module was open),
        "HeapDestroy(node heap)",      // NodeHeapDestroy
        "HeapDestroy(main heap)",
        "ExitProcess(0)",
    };
    const std::vector<std::string> seen = Trace(names);
    EXPECT_TRUE(seen == expected) << "expected:\n" << Listing(expected) << "recorded:\n" << Listing(seen);
}

// A program with windows of its own but not the demo's ProgramMain: the
// runtime's set-up pair, the same set-up and the shutdown that leaves the
// main heap to its caller, with a window, a control and an open module to
// end.
TEST(RuntimeLifecycleTest, StartupSetsUpInOrderAndShutdownEndsWithTheNodeHeap)
{
    AsAtProcessStart();
    ProgramInstance = GetModuleHandleA(nullptr);
    HMODULE module = nullptr;
    {
        StepRecorder recorder(GetCurrentThreadId());
        RuntimeStartup();
        ASSERT_NE(MainHeap, nullptr);
        ASSERT_NE(NodeHeap, nullptr);
        ASSERT_NE(StringWorkArea, nullptr);
        CreateTopLevelWindow(3, 10, 10, 200, 100, 0, "Lifecycle");
        SetControlParent(CurrentWindowHandle());
        CreateTextControl(5, 10, 10, 100, 20, "text", 0);
        module = reinterpret_cast<HMODULE>(ModuleOpen(2, "user32.dll"));
        ASSERT_NE(module, nullptr);
        RuntimeShutdown();
    }
    // The steps that leave no mark of their own, placed by what the marked
    // steps around them find: ControlsInit, ModuleTableInit, LibraryStartup,
    // WorkAreaInit, in this order.
    ASSERT_TRUE(AtCommonControls.taken && AtLibraryStartup.taken);
    EXPECT_NE(AtCommonControls.controlRecords, nullptr) << "ControlsInit sets its table up first";
    EXPECT_EQ(AtCommonControls.moduleRecords, nullptr) << "ModuleTableInit ran before ControlsInit";
    EXPECT_NE(AtLibraryStartup.moduleRecords, nullptr) << "ModuleTableInit had not run before LibraryStartup";
    EXPECT_EQ(AtLibraryStartup.workArea, nullptr) << "WorkAreaInit ran before LibraryStartup";

    const HandleNames names = {
        {reinterpret_cast<intptr_t>(FirstHeap), "main heap"},
        {reinterpret_cast<intptr_t>(SecondHeap), "node heap"},
        {reinterpret_cast<intptr_t>(TopLevelWindow), "window"},
        {reinterpret_cast<intptr_t>(module), "module"},
    };
    const std::vector<std::string> expected = {
        "HeapCreate(0,4000,0 -> main heap)",
        "HeapCreate(0,1024,0 -> node heap)",
        "LoadCursorA(32512)",
        "RegisterClassA(TemplateClass)",
        "InitCommonControls()",
        "SetErrorMode(1)",
        "RegisterClassA(WindowClass_3)",
        "CreateWindowExA(WindowClass_3 -> window)",
        "CreateWindowExA(control)",
        "SetErrorMode(0)",
        "FreeLibrary(module)",
        "DestroyWindow(window)",
        "HeapDestroy(node heap)",
    };
    const std::vector<std::string> seen = Trace(names);
    EXPECT_TRUE(seen == expected) << "expected:\n" << Listing(expected) << "recorded:\n" << Listing(seen);
    EXPECT_EQ(NodeHeap, nullptr);
    EXPECT_TRUE(HeapValidate(MainHeap, 0, nullptr)) << "the main heap is the caller's to destroy";
    HeapDestroy(MainHeap);
    MainHeap = nullptr;
}

}  // namespace
