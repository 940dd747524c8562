// The system saying no, on purpose: every import of the product that can
// fail, hooked through its import slot (import_hook.h), counted on the
// threads under test and refused at a chosen call as the system refuses it
// (its value and its last error). The heap calls are also watched for a
// null heap, which Wine forgives and Windows does not.
//
//     FaultInjection faults(ParsePlan("HeapAlloc:3:on"));  // or a plan of nothing
//     faults.Arm(GetCurrentThreadId());
//     ... the code under test ...
//     faults.Disarm();
//     faults.Refusals(), faults.Calls(index), faults.NullHeapCalls()
#pragma once

#include <windows.h>
#include <stdint.h>

#include <string>

// Once: only the chosen call is refused. FromThereOn: it and every later one.
enum class FaultMode { Once, FromThereOn };

struct FallibleImport {
    const char* name;
    intptr_t refused;  // what the call returns when the system refuses it
    DWORD lastError;   // the last error it leaves then
    bool refusable;    // false: only watched (a release of a heap)
    bool takesHeap;    // its first argument is a heap
};

extern const FallibleImport FALLIBLE_IMPORTS[];
extern const int FALLIBLE_IMPORT_COUNT;
// The index of an import in the table, or -1.
int FallibleImportIndex(const std::string& name);

struct FaultPlan {
    int import = -1;  // index in FALLIBLE_IMPORTS; -1 refuses nothing
    int32_t call = 0; // the call refused (the first one is 1)
    FaultMode mode = FaultMode::Once;
    bool Any() const { return import >= 0; }
};

// "HeapAlloc:3:once", "LoadLibraryExA:1:on", or "none".
std::string DescribePlan(const FaultPlan& plan);
// The plan of such a text; a plan of nothing for any other text.
FaultPlan ParsePlan(const std::string& text);

// Every import of the table hooked for the life of the object (one at a
// time in a process). Calls are counted and refused only while armed, and
// only on the threads armed: the test's own calls and those of a box
// watcher's thread go through untouched.
class FaultInjection {
public:
    explicit FaultInjection(FaultPlan plan);
    ~FaultInjection();
    FaultInjection(const FaultInjection&) = delete;
    FaultInjection& operator=(const FaultInjection&) = delete;

    void Arm(DWORD threadId);
    // Another thread under test (a program's main thread started later).
    void AddThread(DWORD threadId);
    void Disarm();

    int32_t Calls(int import) const;
    int32_t Refusals() const;
    // Heap calls given a null heap, on any thread, armed or not; the first one named.
    int32_t NullHeapCalls() const;
    std::string FirstNullHeapCall() const;
    // Runs on the thread of every HeapDestroy of the code under test,
    // before the heap goes (for checks of what a program left in it).
    void OnHeapDestroy(void (*callback)(HANDLE heap));

private:
    struct Hooks;
    Hooks* hooks_;
};
