// A file held open: opened once, listed, loaded from many times, closed by
// its holder. The loads are those of the named-file loaders of reslib.h
// (the same checks, private copies, reports, reasons and thread rule),
// without opening and closing the file for each: its headers, section
// table and resource directory are checked once, at the opening, and kept
// in a private copy while it is held, with the readable ranges of its
// view.
//
//     vantrel::ResourceFile file = vantrel::ResourceFile::Open("C:\\windows\\system32\\shell32.dll");
//     if (file.IsOpen()) {
//         vantrel::OwnedIcon icon = file.Icon(3);         // destroyed with its holder
//         char text[256];
//         file.StringInto(4, text, sizeof text);           // as LoadStringA into a buffer
//         file.ListNames(RESOURCE_TYPE_GROUP_ICON, nullptr, Visit, &list);
//     }                                                    // closed here
//
// Numbers and names select a resource as the plain loaders do: a number of
// 0 and up by number (the system's numbers of an icon, bitmap or cursor
// come from the system, shared, as there), a negative one by the name,
// also "#123". Every call sets the thread's last error as the loaders set
// it (reslib.h); Open gives the reasons of opening a named file. With a
// non-zero report flag a failure is shown in the loaders' boxes.
#pragma once

#include <windows.h>
#include <stdint.h>

namespace vantrel {

// ---- Owning holders -------------------------------------------------------

// A handle and the call that destroys it: move-only, destroyed with the
// holder, reset() or the next assignment; release() hands it back.
template <typename Handle, BOOL(WINAPI* Destroy)(Handle)>
class OwnedHandle {
public:
    OwnedHandle() = default;
    explicit OwnedHandle(Handle handle) : handle_(handle) {}
    ~OwnedHandle() { reset(); }
    OwnedHandle(OwnedHandle&& other) noexcept : handle_(other.release()) {}
    OwnedHandle& operator=(OwnedHandle&& other) noexcept
    {
        if (this != &other) reset(other.release());
        return *this;
    }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;

    Handle get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }
    Handle release()
    {
        Handle handle = handle_;
        handle_ = nullptr;
        return handle;
    }
    void reset(Handle handle = nullptr)
    {
        if (handle_ && handle_ != handle) Destroy(handle_);
        handle_ = handle;
    }

private:
    Handle handle_ = nullptr;
};

inline BOOL WINAPI DeleteBitmapObject(HBITMAP bitmap)
{
    return DeleteObject(bitmap);
}

using OwnedIcon = OwnedHandle<HICON, DestroyIcon>;
using OwnedCursor = OwnedHandle<HCURSOR, DestroyCursor>;
using OwnedBitmap = OwnedHandle<HBITMAP, DeleteBitmapObject>;
using OwnedMenu = OwnedHandle<HMENU, DestroyMenu>;

// ---- Listing --------------------------------------------------------------

// Types as numbers, for listing one type.
constexpr int32_t RESOURCE_TYPE_CURSOR = 1;
constexpr int32_t RESOURCE_TYPE_BITMAP = 2;
constexpr int32_t RESOURCE_TYPE_ICON = 3;
constexpr int32_t RESOURCE_TYPE_MENU = 4;
constexpr int32_t RESOURCE_TYPE_STRING = 6;
constexpr int32_t RESOURCE_TYPE_GROUP_CURSOR = 12;
constexpr int32_t RESOURCE_TYPE_GROUP_ICON = 14;

// One entry of a listing, valid during the visit only: a type or name by
// number (name null) or by name (number -1, the name in the active code
// page), or a language with the size of the resource's bytes.
struct ResourceEntry {
    int32_t number;
    const char* name;
    uint16_t language;  // languages only
    uint32_t size;      // languages only
};
// Called for each entry in the order the system's EnumResource*A calls give
// them; false ends the listing.
using ResourceVisit = bool (*)(void* context, const ResourceEntry& entry);

// The module is an open file's (ResourceFile::Module), else the program's
// own module for null. An open file's directory is walked by the library
// itself: a damaged one gives the entries that can be read, each at most
// once and never one outside the file. Each gives the entries visited; 0
// with the last error when there are none.
int32_t ListResourceTypes(HMODULE module, ResourceVisit visit, void* context);
int32_t ListResourceNames(HMODULE module, int32_t typeNumber, const char* typeName, ResourceVisit visit,
                          void* context);
int32_t ListResourceLanguages(HMODULE module, int32_t typeNumber, const char* typeName, int32_t number,
                              const char* name, ResourceVisit visit, void* context);

// ---- The open file, plain ---------------------------------------------------

// Opens a named file for resource access (none of its code runs); null with
// the reason as the last error (and, with the report flag, the loaders'
// "Fehler" box) when it does not open. The wide form takes any path.
HMODULE OpenResourceFile(const char* path, int32_t reportFlag);
HMODULE OpenResourceFile(const wchar_t* path, int32_t reportFlag);
void CloseResourceFile(HMODULE module);

// Loads of an open file. Icons and cursors at a size (0 for the system's
// size of a side) as the sized loaders of reslib.h give them.
HMENU LoadFileMenuResource(HMODULE module, int32_t number, const char* name, int32_t reportFlag);
HICON LoadFileIconResource(HMODULE module, int32_t number, const char* name, int32_t reportFlag);
HICON LoadFileIconResource(HMODULE module, int32_t number, const char* name, int32_t reportFlag, int32_t width,
                           int32_t height);
HBITMAP LoadFileBitmapResource(HMODULE module, int32_t number, const char* name, int32_t reportFlag);
HCURSOR LoadFileCursorResource(HMODULE module, int32_t number, const char* name, int32_t reportFlag);
HCURSOR LoadFileCursorResource(HMODULE module, int32_t number, const char* name, int32_t reportFlag, int32_t width,
                               int32_t height);
// Entry `number` into the caller's buffer of bufferSize bytes, as
// LoadStringA: at most bufferSize - 1 bytes and a NUL; gives the bytes
// written before the NUL. Touches neither the work area nor the work
// cursor (a report box is built beyond the cursor, which stays). A buffer
// size below 1 writes nothing (ERROR_INVALID_PARAMETER).
int32_t LoadFileStringInto(HMODULE module, int32_t number, char* buffer, int32_t bufferSize, int32_t reportFlag);
// The same entry through the work area, as LoadStringResource gives it.
char* LoadFileStringResource(HMODULE module, char* destination, int32_t number, int32_t maximumLength,
                             int32_t reportFlag);

// ---- The open file, owned -----------------------------------------------------

class ResourceFile {
public:
    ResourceFile() = default;
    static ResourceFile Open(const char* path, int32_t reportFlag = 0)
    {
        return ResourceFile(OpenResourceFile(path, reportFlag));
    }
    static ResourceFile Open(const wchar_t* path, int32_t reportFlag = 0)
    {
        return ResourceFile(OpenResourceFile(path, reportFlag));
    }
    ~ResourceFile() { Close(); }
    ResourceFile(ResourceFile&& other) noexcept : module_(other.module_) { other.module_ = nullptr; }
    ResourceFile& operator=(ResourceFile&& other) noexcept
    {
        if (this != &other) {
            Close();
            module_ = other.module_;
            other.module_ = nullptr;
        }
        return *this;
    }
    ResourceFile(const ResourceFile&) = delete;
    ResourceFile& operator=(const ResourceFile&) = delete;

    bool IsOpen() const { return module_ != nullptr; }
    HMODULE Module() const { return module_; }
    void Close()
    {
        if (module_) CloseResourceFile(module_);
        module_ = nullptr;
    }

    // A closed file loads nothing (ERROR_INVALID_HANDLE).
    OwnedMenu Menu(int32_t number, const char* name = nullptr, int32_t reportFlag = 0) const
    {
        return OwnedMenu(LoadFileMenuResource(module_, number, name, reportFlag));
    }
    OwnedIcon Icon(int32_t number, const char* name = nullptr, int32_t reportFlag = 0) const
    {
        return OwnedIcon(LoadFileIconResource(module_, number, name, reportFlag));
    }
    OwnedIcon Icon(int32_t number, const char* name, int32_t reportFlag, int32_t width, int32_t height) const
    {
        return OwnedIcon(LoadFileIconResource(module_, number, name, reportFlag, width, height));
    }
    OwnedBitmap Bitmap(int32_t number, const char* name = nullptr, int32_t reportFlag = 0) const
    {
        return OwnedBitmap(LoadFileBitmapResource(module_, number, name, reportFlag));
    }
    OwnedCursor Cursor(int32_t number, const char* name = nullptr, int32_t reportFlag = 0) const
    {
        return OwnedCursor(LoadFileCursorResource(module_, number, name, reportFlag));
    }
    OwnedCursor Cursor(int32_t number, const char* name, int32_t reportFlag, int32_t width, int32_t height) const
    {
        return OwnedCursor(LoadFileCursorResource(module_, number, name, reportFlag, width, height));
    }
    int32_t StringInto(int32_t number, char* buffer, int32_t bufferSize, int32_t reportFlag = 0) const
    {
        return LoadFileStringInto(module_, number, buffer, bufferSize, reportFlag);
    }
    char* String(char* destination, int32_t number, int32_t maximumLength, int32_t reportFlag = 0) const
    {
        return LoadFileStringResource(module_, destination, number, maximumLength, reportFlag);
    }

    int32_t ListTypes(ResourceVisit visit, void* context) const
    {
        return module_ ? ListResourceTypes(module_, visit, context) : Closed();
    }
    int32_t ListNames(int32_t typeNumber, const char* typeName, ResourceVisit visit, void* context) const
    {
        return module_ ? ListResourceNames(module_, typeNumber, typeName, visit, context) : Closed();
    }
    int32_t ListLanguages(int32_t typeNumber, const char* typeName, int32_t number, const char* name,
                          ResourceVisit visit, void* context) const
    {
        return module_ ? ListResourceLanguages(module_, typeNumber, typeName, number, name, visit, context)
                       : Closed();
    }

private:
    explicit ResourceFile(HMODULE module) : module_(module) {}
    // A closed file lists nothing, and not the own module.
    static int32_t Closed()
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }

    HMODULE module_ = nullptr;
};

}  // namespace vantrel
