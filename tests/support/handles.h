// Small owners for the handles tests make, so nothing leaks on an early return.
#pragma once

#include <windows.h>

// Owns one handle and closes it with the function given as template argument; null means nothing
// is held. It can be moved but not copied, so two owners never close the same handle.
template <typename Handle, BOOL(WINAPI* Close)(Handle)>
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(Handle handle) : handle_(handle) {}
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept
    {
        // release empties other before reset looks at handle_, so moving an object onto itself
        // keeps its handle open.
        reset(other.release());
        return *this;
    }
    ~UniqueHandle() { reset(); }

    Handle get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }
    // Gives the handle up without closing it; from here on the caller has to.
    Handle release()
    {
        Handle handle = handle_;
        handle_ = nullptr;
        return handle;
    }
    void reset(Handle handle = nullptr)
    {
        if (handle_) Close(handle_);
        handle_ = handle;
    }

private:
    Handle handle_ = nullptr;
};

using UniqueWindow = UniqueHandle<HWND, DestroyWindow>;
using UniqueModule = UniqueHandle<HMODULE, FreeLibrary>;
using UniqueIcon = UniqueHandle<HICON, DestroyIcon>;
using UniqueMenu = UniqueHandle<HMENU, DestroyMenu>;
using UniqueKernelHandle = UniqueHandle<HANDLE, CloseHandle>;

inline BOOL WINAPI DeleteGdiObject(HGDIOBJ object)
{
    return DeleteObject(object);
}
using UniqueGdiObject = UniqueHandle<HGDIOBJ, DeleteGdiObject>;
