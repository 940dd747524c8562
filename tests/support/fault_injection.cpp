/*
 * Puts a relay into the import slot of each listed function; it counts the calls of armed threads
 * and, where the plan says so, returns the function's failure value and last error without calling
 * the system. One macro list is expanded into the index enum, the FALLIBLE_IMPORTS table and the
 * hooks, so an index means the same function in all three. Constructing a FaultInjection resets
 * the shared state and sets the hooks, and refusals start only with Arm. Every instance uses the
 * same global state, so only one may be alive at a time.
 */
#include "tests/support/fault_injection.h"

#include <cstdlib>
#include <type_traits>

#include "tests/support/import_slots.h"

namespace {

constexpr DWORD NO_MEMORY = ERROR_NOT_ENOUGH_MEMORY;
// AddThread ignores a further thread once this many are listed.
constexpr int MAX_ARMED_THREADS = 4;

// The product's imports that can fail, with what the system gives when it
// refuses: no memory, no handle left, or the conversions' short buffer.
// GetMessageA's -1 is its error return; SetWindowLongA fails for another
// process's window with access denied. X(function, refused, last error,
// refusable, takes a heap).
#define FALLIBLE_IMPORT_LIST(X)                                     \
    X(HeapCreate, 0, NO_MEMORY, true, false)                        \
    X(HeapAlloc, 0, NO_MEMORY, true, true)                          \
    X(HeapReAlloc, 0, NO_MEMORY, true, true)                        \
    X(HeapFree, 0, ERROR_INVALID_HANDLE, false, true)               \
    X(HeapDestroy, 0, ERROR_INVALID_HANDLE, false, true)            \
    X(LoadLibraryExA, 0, NO_MEMORY, true, false)                    \
    X(VirtualQuery, 0, NO_MEMORY, true, false)                      \
    X(MultiByteToWideChar, 0, ERROR_INSUFFICIENT_BUFFER, true, false) \
    X(WideCharToMultiByte, 0, ERROR_INSUFFICIENT_BUFFER, true, false) \
    X(GetDC, 0, NO_MEMORY, true, false)                             \
    X(CreateDIBitmap, 0, NO_MEMORY, true, false)                    \
    X(CreateBitmap, 0, NO_MEMORY, true, false)                      \
    X(SetDIBits, 0, NO_MEMORY, true, false)                         \
    X(GetObjectA, 0, NO_MEMORY, true, false)                        \
    X(CreateIconFromResourceEx, 0, NO_MEMORY, true, false)          \
    X(LookupIconIdFromDirectoryEx, 0, NO_MEMORY, true, false)       \
    X(CopyImage, 0, NO_MEMORY, true, false)                         \
    X(GetIconInfo, 0, NO_MEMORY, true, false)                       \
    X(LoadMenuIndirectA, 0, NO_MEMORY, true, false)                 \
    X(LoadMenuA, 0, NO_MEMORY, true, false)                         \
    X(LoadIconA, 0, NO_MEMORY, true, false)                         \
    X(LoadCursorA, 0, NO_MEMORY, true, false)                       \
    X(LoadBitmapA, 0, NO_MEMORY, true, false)                       \
    X(LoadImageA, 0, NO_MEMORY, true, false)                        \
    X(LoadStringA, 0, NO_MEMORY, true, false)                       \
    X(LoadStringW, 0, NO_MEMORY, true, false)                       \
    X(RegisterClassA, 0, NO_MEMORY, true, false)                    \
    X(CreateWindowExA, 0, NO_MEMORY, true, false)                   \
    X(SetWindowLongA, 0, ERROR_ACCESS_DENIED, true, false)          \
    X(SetWindowTextA, 0, NO_MEMORY, true, false)                    \
    X(SetMenu, 0, NO_MEMORY, true, false)                           \
    X(CreateAcceleratorTableA, 0, NO_MEMORY, true, false)           \
    X(GetMessageA, -1, ERROR_INVALID_WINDOW_HANDLE, true, false)    \
    X(BeginPaint, 0, NO_MEMORY, true, false)                        \
    X(EnumWindows, 0, NO_MEMORY, true, false)                       \
    X(EnumChildWindows, 0, NO_MEMORY, true, false)                  \
    X(SystemParametersInfoA, 0, NO_MEMORY, true, false)             \
    X(MessageBoxA, 0, NO_MEMORY, true, false)

// Follows the order of the list, and IMPORT_COUNT after the last entry is their number.
enum ImportIndex {
#define INDEX(function, refused, error, refusable, heap) INDEX_##function,
    FALLIBLE_IMPORT_LIST(INDEX)
#undef INDEX
    IMPORT_COUNT
};

// The state of the one injection alive; the hooks read it from any thread.
struct State {
    // Written before the hooks exist and only read afterwards, so the relays use it without a
    // lock.
    FaultPlan plan;
    volatile LONG armed = 0;
    // 0 marks a free place, as no thread has that id.
    DWORD threads[MAX_ARMED_THREADS] = {};
    // Per import, the calls of all armed threads together.
    volatile LONG calls[IMPORT_COUNT] = {};
    volatile LONG refusals = 0;
    // Counted on every thread, armed or not.
    volatile LONG nullHeapCalls = 0;
    // -1 means none so far; 0 would already name the first import of the list.
    volatile LONG firstNullHeapImport = -1;
    void (*onHeapDestroy)(HANDLE) = nullptr;
} Injection;

bool OnArmedThread()
{
    const DWORD self = GetCurrentThreadId();
    for (DWORD thread : Injection.threads)
        if (thread == self) return true;
    return false;
}

// Counts the call and says whether the plan refuses it.
bool Refuse(int index)
{
    // Calls made before Arm or on other threads are not counted, so the call number in a plan
    // refers to armed calls only.
    if (!Injection.armed || !OnArmedThread()) return false;
    // The increment returns the new value, so the first call is 1, the lowest number ParsePlan
    // accepts.
    const LONG call = InterlockedIncrement(&Injection.calls[index]);
    const FaultPlan& plan = Injection.plan;
    // Comes after the count, so imports the plan does not name are counted too. HeapFree and
    // HeapDestroy are marked not refusable and always go through to the system.
    if (plan.import != index || !FALLIBLE_IMPORTS[index].refusable) return false;
    // With plan.call 3, Once refuses the third call alone, while FromThereOn refuses the third and
    // every later one.
    const bool refused = call == plan.call || (plan.mode == FaultMode::FromThereOn && call > plan.call);
    if (refused) InterlockedIncrement(&Injection.refusals);
    return refused;
}

// Handles and pointers need a reinterpret_cast from the table's integer, other results a
// static_cast; GetMessageA's -1 arrives as a BOOL of -1.
template <typename Result>
Result RefusedValue(intptr_t value)
{
    if constexpr (std::is_pointer_v<Result>) {
        return reinterpret_cast<Result>(value);
    } else {
        return static_cast<Result>(value);
    }
}

// Looks at the first argument alone, which is where the heap functions take their heap. For an
// argument that is no pointer the answer is false, so the template compiles for every signature in
// the list.
template <typename First, typename... Rest>
bool FirstIsNull(First first, Rest...)
{
    if constexpr (std::is_pointer_v<First>) {
        return first == nullptr;
    } else {
        return false;
    }
}

// A refused LoadStringA still ends its buffer, as the system's does when it
// finds nothing.
void EndLoadStringBuffer(HINSTANCE, UINT, LPSTR buffer, int length)
{
    if (buffer && length > 0) buffer[0] = '\0';
}

template <int Index, typename Function>
struct Refusable;

// Index is part of the type so that every import has its own `original`. LoadIconA and LoadCursorA
// have the same signature and would otherwise share one, sending calls to the wrong function.
template <int Index, typename Result, typename... Arguments>
struct Refusable<Index, Result(WINAPI*)(Arguments...)> {
    static inline Result(WINAPI* original)(Arguments...) = nullptr;

    static Result WINAPI Call(Arguments... arguments)
    {
        const FallibleImport& import = FALLIBLE_IMPORTS[Index];
        if constexpr (sizeof...(Arguments) > 0) {
            if (import.takesHeap && FirstIsNull(arguments...)) {
                // Only the thread whose increment gives 1 writes the name, so a later call cannot
                // replace it. The call itself then goes on as usual.
                if (InterlockedIncrement(&Injection.nullHeapCalls) == 1) Injection.firstNullHeapImport = Index;
            }
        }
        if constexpr (Index == INDEX_HeapDestroy) {
            // Runs before the system destroys the heap, so the callback can still look into it. It
            // is called on whatever thread destroys the heap, armed or not.
            if (Injection.onHeapDestroy) Injection.onHeapDestroy(arguments...);
        }
        if (Refuse(Index)) {
            if constexpr (Index == INDEX_LoadStringA) EndLoadStringBuffer(arguments...);
            // Set last, directly before the return, so that nothing in the relay changes it before
            // the caller reads it.
            SetLastError(import.lastError);
            return RefusedValue<Result>(import.refused);
        }
        return original(arguments...);
    }
};

// The hook of one import, its original taken before the slot is written.
template <int Index, typename Function>
Function TakeOriginal(Function& slot)
{
    // Has to be stored before the hook writes the slot: another thread may call through the relay
    // at once and would find a null original.
    Refusable<Index, Function>::original = slot;
    return slot;
}

template <int Index, typename Function>
struct RefusalHook {
    // The comma expression stores the original first and then hands the slot itself, not a copy,
    // to ImportHook.
    explicit RefusalHook(Function& slot)
        : hook((TakeOriginal<Index>(slot), slot), &Refusable<Index, Function>::Call)
    {
    }
    ImportHook<Function> hook;
};

}  // namespace

const FallibleImport FALLIBLE_IMPORTS[] = {
#define ENTRY(function, refused, error, refusable, heap) {#function, refused, error, refusable, heap},
    FALLIBLE_IMPORT_LIST(ENTRY)
#undef ENTRY
};
const int FALLIBLE_IMPORT_COUNT = IMPORT_COUNT;

// One member per import, named after the function; the leading :: in the decltype is needed
// because the member's name would hide the function's.
struct FaultInjection::Hooks {
#define HOOK(function, refused, error, refusable, heap) \
    RefusalHook<INDEX_##function, decltype(&::function)> function{ImportSlot_##function};
    FALLIBLE_IMPORT_LIST(HOOK)
#undef HOOK
};

// Compares the exact name, case included; -1 for a name not in the list.
int FallibleImportIndex(const std::string& name)
{
    for (int i = 0; i < FALLIBLE_IMPORT_COUNT; ++i)
        if (name == FALLIBLE_IMPORTS[i].name) return i;
    return -1;
}

std::string DescribePlan(const FaultPlan& plan)
{
    if (!plan.Any()) return "none";
    return std::string(FALLIBLE_IMPORTS[plan.import].name) + ":" + std::to_string(plan.call) + ":" +
           (plan.mode == FaultMode::Once ? "once" : "on");
}

// Reads what DescribePlan writes: "HeapAlloc:3:once" refuses the third HeapAlloc only. "none", an
// unknown name, a call below 1 or another mode gives back a default plan, since the fields are
// filled in only after every check.
FaultPlan ParsePlan(const std::string& text)
{
    FaultPlan plan;
    const size_t first = text.find(':');
    // Without a first colon this is npos as well, so one test covers both missing colons.
    const size_t second = first == std::string::npos ? first : text.find(':', first + 1);
    if (second == std::string::npos) return plan;
    const int import = FallibleImportIndex(text.substr(0, first));
    // Stops at the second colon; text that is no number gives 0, which the check below turns down.
    const long call = std::strtol(text.c_str() + first + 1, nullptr, 10);
    const std::string mode = text.substr(second + 1);
    if (import < 0 || call < 1 || (mode != "once" && mode != "on")) return plan;
    plan.import = import;
    plan.call = static_cast<int32_t>(call);
    plan.mode = mode == "once" ? FaultMode::Once : FaultMode::FromThereOn;
    return plan;
}

FaultInjection::FaultInjection(FaultPlan plan)
{
    Injection.plan = plan;
    Injection.armed = 0;
    for (DWORD& thread : Injection.threads) thread = 0;
    for (volatile LONG& calls : Injection.calls) calls = 0;
    Injection.refusals = 0;
    Injection.nullHeapCalls = 0;
    Injection.firstNullHeapImport = -1;
    Injection.onHeapDestroy = nullptr;
    // Last, because any thread can enter the relays as soon as the slots are written, and they
    // read the state reset above.
    hooks_ = new Hooks;
}

FaultInjection::~FaultInjection()
{
    // First, so that no call is refused while the hooks are being taken down.
    Disarm();
    delete hooks_;
    // Cleared after the hooks are gone, as a HeapDestroy during their removal may still use it.
    Injection.onHeapDestroy = nullptr;
}

void FaultInjection::Arm(DWORD threadId)
{
    // Listed before the flag is set, so the thread is covered from the first armed moment.
    AddThread(threadId);
    InterlockedExchange(&Injection.armed, 1);
}

void FaultInjection::AddThread(DWORD threadId)
{
    // A thread already listed is not added twice; otherwise the first free place is taken.
    for (DWORD& thread : Injection.threads) {
        if (thread == threadId) return;
        if (!thread) {
            thread = threadId;
            return;
        }
    }
}

// The threads stay listed and the counts stand, so a later Arm continues the numbering where it
// stopped.
void FaultInjection::Disarm()
{
    InterlockedExchange(&Injection.armed, 0);
}

int32_t FaultInjection::Calls(int import) const
{
    // An index outside the list, such as the -1 of FallibleImportIndex, gives 0.
    return import >= 0 && import < IMPORT_COUNT ? Injection.calls[import] : 0;
}

int32_t FaultInjection::Refusals() const
{
    return Injection.refusals;
}

int32_t FaultInjection::NullHeapCalls() const
{
    return Injection.nullHeapCalls;
}

std::string FaultInjection::FirstNullHeapCall() const
{
    const LONG index = Injection.firstNullHeapImport;
    return index >= 0 ? FALLIBLE_IMPORTS[index].name : "";
}

void FaultInjection::OnHeapDestroy(void (*callback)(HANDLE heap))
{
    // The constructor clears this, so it is set once the injection exists. There is one callback:
    // a new one replaces the last, and null turns it off.
    Injection.onHeapDestroy = callback;
}
