// Puts a recording function in the place of one of this program's imports
// from a system DLL, for the life of the hook. Every caller in the program,
// the runtime and the library included, calls through the same import
// slot, so a test sees exactly which calls the code under test made. The
// replacement forwards to the real function: the system still does the work.
//
//     IMPORT_SLOT(FreeLibrary, 4);            // in import_slots.h, once
//     ImportHook<decltype(&FreeLibrary)> hook(ImportSlot_FreeLibrary, RecordingFreeLibrary);
//     ... hook.Original()(module) ...
#pragma once

#include <windows.h>

// The import slot of a __stdcall function taking `argumentBytes` bytes.
#define IMPORT_SLOT(function, argumentBytes) \
    extern "C" decltype(&::function) ImportSlot_##function asm("__imp__" #function "@" #argumentBytes)

template <typename Function>
class ImportHook {
public:
    ImportHook(Function& slot, Function replacement) : slot_(slot), original_(slot) { Write(replacement); }
    ~ImportHook() { Write(original_); }
    ImportHook(const ImportHook&) = delete;
    ImportHook& operator=(const ImportHook&) = delete;

    Function Original() const { return original_; }

private:
    void Write(Function value)
    {
        DWORD old = 0;
        VirtualProtect(&slot_, sizeof(slot_), PAGE_READWRITE, &old);
        *static_cast<Function volatile*>(&slot_) = value;
        VirtualProtect(&slot_, sizeof(slot_), old, &old);
    }

    Function& slot_;
    Function original_;
};
