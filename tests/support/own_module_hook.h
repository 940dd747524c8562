// The program's own module handle taken away on purpose: while the hook
// lives, GetModuleHandleA(nullptr) on the thread that made it answers none
// whenever `missing` holds, and counts every such question. Other names and
// other threads get the system's answer.
#pragma once

#include <windows.h>

#include "tests/support/import_slots.h"

class OwnModuleHook {
public:
    OwnModuleHook() : hook_(ImportSlot_GetModuleHandleA, Answer)
    {
        thread_ = GetCurrentThreadId();
        system_ = hook_.Original();
        missing = false;
        queries = 0;
    }
    ~OwnModuleHook() { missing = false; }
    OwnModuleHook(const OwnModuleHook&) = delete;
    OwnModuleHook& operator=(const OwnModuleHook&) = delete;

    static inline bool missing = false;
    static inline int queries = 0;  // of the own module, on the hook's thread

private:
    static HMODULE WINAPI Answer(LPCSTR name)
    {
        if (!name && GetCurrentThreadId() == thread_) {
            ++queries;
            if (missing) return nullptr;
        }
        return system_(name);
    }

    static inline DWORD thread_ = 0;
    static inline decltype(&GetModuleHandleA) system_ = nullptr;
    ImportHook<decltype(&GetModuleHandleA)> hook_;
};
