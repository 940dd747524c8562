// The demo program with one system call refused, as the system refuses it
// when it is short of memory: the call number `call` of the import, once or
// from there on. It runs ProgramMain as the program does and, as the
// program ends, writes what it left behind to its standard output, one
// "name=value" a word:
//   records   window, control and module records still in use when the main heap goes
//   mainHeap  busy blocks of the main heap then, without the table blocks
//   nodeHeap  busy blocks of the node heap when it goes
//   calls     calls of the refused import the program made
//   windows   windows of the thread at the end
//   freeGdi   GDI handles still free at the end
//   menus, accelerators, iconsAndCursors   USER objects of the process at the end
// The exit code is the program's own.
//
//     refusing_demo.exe IMPORT CALL once|on
//     refusing_demo.exe none
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "app/program_main.h"
#include "runtime/heaps.h"
#include "runtime/module_table.h"
#include "tests/support/census.h"
#include "tests/support/import_slots.h"
#include "ui/controls/control_table.h"
#include "ui/windows/window_system.h"

using namespace vantrel;

namespace {

constexpr UINT CRASHED = 0xC0DE;

long RefusedCall = 0;  // 0: nothing is refused
bool RefusingOnward = false;
long Calls = 0;
bool Counting = true;  // off once the program ends

bool Refuse()
{
    if (!Counting) return false;
    ++Calls;
    return RefusedCall != 0 && (Calls == RefusedCall || (RefusingOnward && Calls > RefusedCall));
}

// Stands in for one import: refuses with `Refused` and last error `Error`
// when the plan says so, else forwards.
template <auto& Slot, auto Refused, DWORD Error, typename Function = std::remove_reference_t<decltype(Slot)>>
struct Refusal;

template <auto& Slot, auto Refused, DWORD Error, typename Result, typename... Arguments>
struct Refusal<Slot, Refused, Error, Result(WINAPI*)(Arguments...)> {
    static inline Result(WINAPI* original)(Arguments...);
    static Result WINAPI Replacement(Arguments... arguments)
    {
        if (!Refuse()) return original(arguments...);
        SetLastError(Error);
        if constexpr (std::is_pointer_v<Result>) {
            return reinterpret_cast<Result>(static_cast<intptr_t>(Refused));
        } else {
            return static_cast<Result>(Refused);
        }
    }
    static void Install()
    {
        original = Slot;
        static ImportHook<Result(WINAPI*)(Arguments...)> hook(Slot, Replacement);
    }
};

struct Import {
    const char* name;
    void (*install)();
};

const Import IMPORTS[] = {
    {"HeapCreate", Refusal<ImportSlot_HeapCreate, 0, ERROR_NOT_ENOUGH_MEMORY>::Install},
    {"HeapAlloc", Refusal<ImportSlot_HeapAlloc, 0, ERROR_NOT_ENOUGH_MEMORY>::Install},
    {"RegisterClassA", Refusal<ImportSlot_RegisterClassA, 0, ERROR_NOT_ENOUGH_MEMORY>::Install},
    {"CreateWindowExA", Refusal<ImportSlot_CreateWindowExA, 0, ERROR_NOT_ENOUGH_MEMORY>::Install},
    {"SetWindowLongA", Refusal<ImportSlot_SetWindowLongA, 0, ERROR_NOT_ENOUGH_MEMORY>::Install},
    {"CreateAcceleratorTableA", Refusal<ImportSlot_CreateAcceleratorTableA, 0, ERROR_NOT_ENOUGH_MEMORY>::Install},
    {"LoadCursorA", Refusal<ImportSlot_LoadCursorA, 0, ERROR_NOT_ENOUGH_MEMORY>::Install},
    {"GetMessageA", Refusal<ImportSlot_GetMessageA, -1, ERROR_NOT_ENOUGH_MEMORY>::Install},
};

// Wine's user handles: slot n is the handle 0x20 + 2n in the low word, and
// a handle whose upper word is 0 names whatever object of this process the
// slot holds.
constexpr unsigned FIRST_USER_HANDLE = 0x0020;
constexpr unsigned LAST_USER_HANDLE = 0xFFEF;

template <typename Test>
int CountUserObjects(Test test)
{
    int count = 0;
    for (unsigned low = FIRST_USER_HANDLE; low <= LAST_USER_HANDLE; low += 2)
        if (test(reinterpret_cast<HANDLE>(static_cast<uintptr_t>(low)))) ++count;
    return count;
}

template <typename Table>
int RecordsInUse(Table& table)
{
    int count = 0;
    ObjectTableFind(table, [&count](const auto&) { return ++count, false; });
    return count;
}

char Report[512];

void Note(const char* name, long long value)
{
    const size_t used = std::strlen(Report);
    std::snprintf(Report + used, sizeof Report - used, "%s=%lld ", name, value);
}

decltype(&HeapDestroy) RealHeapDestroy;
decltype(&ExitProcess) RealExitProcess;

BOOL WINAPI NoteHeapDestroy(HANDLE heap)
{
    Counting = false;
    if (heap == NodeHeap) Note("nodeHeap", static_cast<long long>(BusyBlocks(heap).size()));
    if (heap == MainHeap) {
        Note("records", RecordsInUse(WindowTable) + RecordsInUse(ControlTable) + RecordsInUse(ModuleTable));
        int blocks = 0;
        for (const HeapBlock& block : BusyBlocks(heap)) {
            const void* at = reinterpret_cast<const void*>(block.address);
            if (at != WindowTable.records && at != ControlTable.records && at != ModuleTable.records) ++blocks;
        }
        Note("mainHeap", blocks);
    }
    return RealHeapDestroy(heap);
}

__attribute__((noreturn)) void WINAPI NoteExit(UINT exitCode)
{
    Counting = false;
    Note("calls", Calls);
    Note("windows", CountThreadWindows());
    Note("menus", CountUserObjects([](HANDLE h) { return IsMenu(static_cast<HMENU>(h)) != FALSE; }));
    Note("accelerators",
         CountUserObjects([](HANDLE h) { return CopyAcceleratorTableA(static_cast<HACCEL>(h), nullptr, 0) > 0; }));
    Note("iconsAndCursors", CountIconsAndCursors());
    Note("freeGdi", FreeGdiHandles());
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), Report, static_cast<DWORD>(std::strlen(Report)), &written, nullptr);
    RealExitProcess(exitCode);
    __builtin_unreachable();
}

LONG WINAPI ReportCrash(EXCEPTION_POINTERS* info)
{
    std::snprintf(Report, sizeof Report, "crash=0x%08lX at %p", info->ExceptionRecord->ExceptionCode,
                  info->ExceptionRecord->ExceptionAddress);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), Report, static_cast<DWORD>(std::strlen(Report)), &written, nullptr);
    TerminateProcess(GetCurrentProcess(), CRASHED);
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

int main(int argc, char** argv)
{
    SetUnhandledExceptionFilter(ReportCrash);
    if (argc == 4) {
        for (const Import& import : IMPORTS)
            if (std::strcmp(import.name, argv[1]) == 0) import.install();
        RefusedCall = std::atol(argv[2]);
        RefusingOnward = std::strcmp(argv[3], "on") == 0;
    }
    RealHeapDestroy = ImportSlot_HeapDestroy;
    RealExitProcess = ImportSlot_ExitProcess;
    static ImportHook<decltype(&HeapDestroy)> heapDestroy(ImportSlot_HeapDestroy, NoteHeapDestroy);
    static ImportHook<decltype(&ExitProcess)> exitProcess(ImportSlot_ExitProcess, NoteExit);
    ProgramMain(GetModuleHandleA(nullptr), nullptr, GetCommandLineA(), SW_SHOWDEFAULT);
}
