// The runtime's heap calls refused on purpose, as a system out of memory
// refuses them: the n-th HeapCreate, or the n-th HeapAlloc from the main
// heap, of this thread gives null with ERROR_NOT_ENOUGH_MEMORY. Every heap
// call the program makes with a null heap is counted (Windows, unlike
// Wine, does not forgive one), and the heaps created while the refusal
// lives are followed, so that a test sees which of them were left.
#pragma once

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/import_slots.h"
#include "vantrel/core.h"

enum class HeapCall { NONE, HEAP_CREATE, MAIN_HEAP_ALLOC };

class HeapRefusal {
public:
    // `number` counts from 1; HeapCall::NONE refuses nothing and only watches.
    explicit HeapRefusal(HeapCall refused = HeapCall::NONE, int number = 0)
        : refused_(refused), number_(number), thread_(GetCurrentThreadId())
    {
        Active() = this;
    }
    // Before the hooks go: a call meanwhile goes straight to the system.
    ~HeapRefusal() { Active() = nullptr; }
    HeapRefusal(const HeapRefusal&) = delete;
    HeapRefusal& operator=(const HeapRefusal&) = delete;

    bool Refused() const { return refusedOnce_; }
    int NullHeapCalls() const { return nullHeapCalls_; }
    const std::string& FirstNullHeapCall() const { return firstNullHeapCall_; }
    // Heaps created and not destroyed since the refusal began.
    int LiveHeaps() const { return static_cast<int>(live_.size()); }

private:
    struct Real {
        decltype(&::HeapCreate) create;
        decltype(&::HeapAlloc) alloc;
        decltype(&::HeapReAlloc) reAlloc;
        decltype(&::HeapFree) free;
        decltype(&::HeapDestroy) destroy;
    };

    static HeapRefusal*& Active()
    {
        static HeapRefusal* active = nullptr;
        return active;
    }
    // The system's functions, taken before the hooks replace them.
    static const Real& System()
    {
        static const Real real{ImportSlot_HeapCreate, ImportSlot_HeapAlloc, ImportSlot_HeapReAlloc,
                               ImportSlot_HeapFree, ImportSlot_HeapDestroy};
        return real;
    }

    // True when this call is the one to refuse.
    bool Refuses(HeapCall call)
    {
        if (call != refused_ || refusedOnce_ || GetCurrentThreadId() != thread_) return false;
        if (++count_ != number_) return false;
        refusedOnce_ = true;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return true;
    }

    bool NullHeap(HANDLE heap, const char* function)
    {
        if (heap) return false;
        if (!nullHeapCalls_++) firstNullHeapCall_ = function;
        return true;
    }

    static HANDLE WINAPI Create(DWORD options, SIZE_T initial, SIZE_T maximum)
    {
        HeapRefusal* self = Active();
        if (self && self->Refuses(HeapCall::HEAP_CREATE)) return nullptr;
        HANDLE heap = System().create(options, initial, maximum);
        if (self && heap) self->live_.push_back(heap);
        return heap;
    }
    static LPVOID WINAPI Alloc(HANDLE heap, DWORD flags, SIZE_T size)
    {
        HeapRefusal* self = Active();
        if (self && self->NullHeap(heap, "HeapAlloc")) return nullptr;
        if (self && heap == vantrel::MainHeap && self->Refuses(HeapCall::MAIN_HEAP_ALLOC)) return nullptr;
        return System().alloc(heap, flags, size);
    }
    static LPVOID WINAPI ReAlloc(HANDLE heap, DWORD flags, LPVOID block, SIZE_T size)
    {
        HeapRefusal* self = Active();
        if (self && self->NullHeap(heap, "HeapReAlloc")) return nullptr;
        return System().reAlloc(heap, flags, block, size);
    }
    static BOOL WINAPI Free(HANDLE heap, DWORD flags, LPVOID block)
    {
        HeapRefusal* self = Active();
        if (self && self->NullHeap(heap, "HeapFree")) return FALSE;
        return System().free(heap, flags, block);
    }
    static BOOL WINAPI Destroy(HANDLE heap)
    {
        HeapRefusal* self = Active();
        if (self && self->NullHeap(heap, "HeapDestroy")) return FALSE;
        if (self) self->live_.erase(std::remove(self->live_.begin(), self->live_.end(), heap), self->live_.end());
        return System().destroy(heap);
    }

    HeapCall refused_ = HeapCall::NONE;
    int number_ = 0;
    int count_ = 0;
    bool refusedOnce_ = false;
    DWORD thread_ = 0;
    int nullHeapCalls_ = 0;
    std::string firstNullHeapCall_;
    std::vector<HANDLE> live_;
    const Real& system_ = System();  // taken before the hooks below
    ImportHook<decltype(&::HeapCreate)> create_{ImportSlot_HeapCreate, Create};
    ImportHook<decltype(&::HeapAlloc)> alloc_{ImportSlot_HeapAlloc, Alloc};
    ImportHook<decltype(&::HeapReAlloc)> reAlloc_{ImportSlot_HeapReAlloc, ReAlloc};
    ImportHook<decltype(&::HeapFree)> free_{ImportSlot_HeapFree, Free};
    ImportHook<decltype(&::HeapDestroy)> destroy_{ImportSlot_HeapDestroy, Destroy};
};
