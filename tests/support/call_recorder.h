// Shows a test the calls this program makes through chosen import slots
// (see import_slots.h), with their arguments, and hands each call on to the
// system, which still does the work. The calls of one thread are shown (the
// box watcher and the system's own threads call the same slots), or those
// of every thread for a test that asks whether another thread called.
//
//     CallRecorder recorder;  // shows the calls of this thread
//     recorder.Before<&ImportSlot_LoadIconA>([&](HINSTANCE, LPCSTR name) { names.push_back(...); });
//     recorder.After<&ImportSlot_HeapCreate>([&](HANDLE heap, DWORD, SIZE_T, SIZE_T) { heaps.push_back(heap); });
//     Unrecorded<&ImportSlot_LoadIconA>()(nullptr, IDI_APPLICATION);
//
// An observer sees what it needs while the call lasts (a text, the memory
// the bytes lie in); Before runs ahead of the system's work, After with its
// result. The slots are put back when the recorder ends, the last one first.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "tests/support/import_hook.h"

namespace call_recording {

// The thread whose calls are shown, or EVERY_THREAD (no thread has id 0).
constexpr DWORD EVERY_THREAD = 0;
inline DWORD ShownThread = EVERY_THREAD;

// What sees a call after the system made it: with its result, if it has one.
template <typename Result, typename... Arguments>
struct AfterOf {
    using Type = std::function<void(Result, Arguments...)>;
};
template <typename... Arguments>
struct AfterOf<void, Arguments...> {
    using Type = std::function<void(Arguments...)>;
};

// One relay per slot: the function the slot held before, the observers,
// and the replacement that calls them around the original.
template <auto* Slot, typename Result, typename... Arguments>
struct SlotRelay {
    using Function = Result(WINAPI*)(Arguments...);
    using AfterObserver = typename AfterOf<Result, Arguments...>::Type;

    static inline bool held = false;
    // Kept when the recorder ends: a hook laid over the relay meanwhile
    // (the box watcher's stays for the process) still reaches the system.
    static inline Function original = nullptr;
    static inline std::function<void(Arguments...)> before;
    static inline AfterObserver after;

    static Result WINAPI Call(Arguments... arguments)
    {
        const bool shown = ShownThread == EVERY_THREAD || ShownThread == GetCurrentThreadId();
        if (shown && before) before(arguments...);
        if constexpr (std::is_void_v<Result>) {
            original(arguments...);
            if (shown && after) after(arguments...);
        } else {
            Result result = original(arguments...);
            if (shown && after) after(result, arguments...);
            return result;
        }
    }
};

template <auto* Slot, typename Function>
struct RelayOf;
template <auto* Slot, typename Result, typename... Arguments>
struct RelayOf<Slot, Result(WINAPI*)(Arguments...)> {
    using Type = SlotRelay<Slot, Result, Arguments...>;
};

template <auto* Slot>
using RelayFor = typename RelayOf<Slot, std::remove_pointer_t<decltype(Slot)>>::Type;

// A hooked slot, put back with its observers forgotten when it ends.
struct Held {
    virtual ~Held() = default;
};
template <auto* Slot>
struct HeldSlot : Held {
    using Relay = RelayFor<Slot>;
    HeldSlot() : hook(*Slot, Relay::Call)
    {
        Relay::original = hook.Original();
        Relay::held = true;
    }
    ~HeldSlot() override
    {
        Relay::held = false;
        Relay::before = nullptr;
        Relay::after = nullptr;
    }
    ImportHook<typename Relay::Function> hook;
};

}  // namespace call_recording

// The system's own function behind a slot, whether a recorder holds the
// slot or not: a test's own calls through it are not shown.
template <auto* Slot>
std::remove_pointer_t<decltype(Slot)> Unrecorded()
{
    using Relay = call_recording::RelayFor<Slot>;
    return Relay::held ? Relay::original : *Slot;
}

class CallRecorder {
public:
    explicit CallRecorder(DWORD thread = GetCurrentThreadId()) { call_recording::ShownThread = thread; }
    ~CallRecorder()
    {
        while (!held_.empty()) held_.pop_back();
    }
    CallRecorder(const CallRecorder&) = delete;
    CallRecorder& operator=(const CallRecorder&) = delete;

    static constexpr DWORD EVERY_THREAD = call_recording::EVERY_THREAD;

    // From now on the calls of this thread (or of every one) are shown.
    void ShowThread(DWORD thread) { call_recording::ShownThread = thread; }

    template <auto* Slot, typename Observer>
    void Before(Observer observer)
    {
        Hold<Slot>();
        call_recording::RelayFor<Slot>::before = std::move(observer);
    }
    template <auto* Slot, typename Observer>
    void After(Observer observer)
    {
        Hold<Slot>();
        call_recording::RelayFor<Slot>::after = std::move(observer);
    }

private:
    template <auto* Slot>
    void Hold()
    {
        if (call_recording::RelayFor<Slot>::held) return;
        held_.push_back(std::make_unique<call_recording::HeldSlot<Slot>>());
    }

    std::vector<std::unique_ptr<call_recording::Held>> held_;
};
