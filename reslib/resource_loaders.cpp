// The four loaders that give handles: menus, icons, bitmaps and cursors,
// in every form. They differ only in their row of the kinds' table: the
// Windows call, the numbers that name predefined system resources, and
// the wording of their report.
//
// One template, instantiated twice: the short forms' instance names no
// file, so it refers to nothing of the reader of named files nor of the
// sizes, and the program's link (one section per function) leaves both
// out when it calls the short forms alone: the program's size counts.
#include "vantrel/reslib.h"

#include "reslib/file_resources.h"
#include "reslib/loader_module.h"
#include "runtime/module_table.h"
#include "runtime/runtime_thread.h"

namespace vantrel {

namespace {

DWORD WINAPI AttributesA(const char* path)
{
    return GetFileAttributesA(path);
}

}  // namespace

// The step of a load that opens its named file; the string loaders take it too.
ModuleChoice OpenNamedFile(const char* fileCopy, int32_t reportFlag)
{
    // Without its copy, a named file cannot be opened: the call then has
    // no module, as for a file that does not load.
    ModuleChoice choice = {nullptr, ERROR_NOT_ENOUGH_MEMORY};
    if (fileCopy) {
        choice.module = reinterpret_cast<HMODULE>(ModuleOpen(LOADER_MODULE_SLOT, fileCopy));
        choice.reason = choice.module ? ERROR_SUCCESS : OpeningReason(GetLastError(), fileCopy, AttributesA);
    }
    if (!choice.module) ReportMissingModule(true, reportFlag);
    return choice;
}

namespace {

// The plain call of each kind, at the system's size.
void* WindowsLoad(ResourceKind kind, HINSTANCE instance, LPCSTR name)
{
    switch (kind) {
    case MENU_KIND: return LoadMenuA(instance, name);
    case ICON_KIND: return LoadIconA(instance, name);
    case BITMAP_KIND: return LoadBitmapA(instance, name);
    case CURSOR_KIND:
    case STRING_KIND:
    case RESOURCE_KIND_COUNT: break;
    }
    return LoadCursorA(instance, name);
}

// A size the sized loaders take; one side of 0 is the system's size of
// that side (the reader of files takes both sides or neither, as
// LoadImageA takes them).
bool SidesAllowed(int32_t width, int32_t height)
{
    return width >= 0 && height >= 0 && width <= MAX_IMAGE_SIDE && height <= MAX_IMAGE_SIDE;
}

void FileSides(ResourceKind kind, int32_t& width, int32_t& height)
{
    if (!width && !height) return;
    const bool icon = kind == ICON_KIND;
    if (!width) width = GetSystemMetrics(icon ? SM_CXICON : SM_CXCURSOR);
    if (!height) height = GetSystemMetrics(icon ? SM_CYICON : SM_CYCURSOR);
}

// From the own module (a side of 0 is the system's size of that side), or
// with a null module from the system, whose images load only shared: the
// copy made from the image's resource at the size asked is the caller's.
void* ImageAtSize(ResourceKind kind, HMODULE module, LPCSTR name, int32_t width, int32_t height)
{
    const UINT type = RESOURCE_KINDS[kind].imageType;
    if (module) return LoadImageA(module, name, type, width, height, LR_DEFAULTSIZE);
    HANDLE shared = LoadImageA(nullptr, name, type, 0, 0, LR_SHARED | LR_DEFAULTSIZE);
    return shared ? CopyImage(shared, type, width, height, LR_COPYFROMRESOURCE | LR_DEFAULTSIZE) : nullptr;
}

// What every request is refused for before anything is loaded: a number
// that is no integer identifier (as a pointer it would be a wild name), a
// name Windows may take for none at all, a size outside the range; a name
// whose copy could not be made. ERROR_SUCCESS for one that may load.
DWORD RequestRefusal(const ResourceRequest& request)
{
    if (request.number > MAX_RESOURCE_NUMBER ||
        (request.number < 0 && TextLength(request.nameCopy) > MAX_RESOURCE_NAME_LENGTH) ||
        (request.sized && !SidesAllowed(request.width, request.height)))
        return ERROR_INVALID_PARAMETER;
    if (request.number < 0 && request.name && !request.nameCopy) return ERROR_NOT_ENOUGH_MEMORY;
    return ERROR_SUCCESS;
}

// A null name reads as the empty text; null itself would mean number 0.
LPCSTR RequestId(const ResourceRequest& request)
{
    return request.number >= 0 ? MAKEINTRESOURCEA(request.number) : request.nameCopy ? request.nameCopy : EMPTY_TEXT;
}

bool SystemNumber(ResourceKind kind, int32_t number)
{
    const ResourceKindRow& row = RESOURCE_KINDS[kind];
    return number >= 0 && InRanges(row.systemRanges, row.systemRangeCount, number);
}

// The own module's resource, or the system's for its numbers. The system
// says why a load failed; what is missing is looked up (for one that is
// there, the system's reason, else that it did not hold together).
template <bool MayNameFile>
LoadResult LoadFromOwnModule(ResourceKind kind, HMODULE module, const ResourceRequest& request)
{
    if (const DWORD refusal = RequestRefusal(request)) return {nullptr, refusal};
    const LPCSTR id = RequestId(request);
    HMODULE from = SystemNumber(kind, request.number) ? nullptr : module;
    SetLastError(ERROR_SUCCESS);
    void* handle = MayNameFile && request.sized ? ImageAtSize(kind, from, id, request.width, request.height)
                                                : WindowsLoad(kind, from, id);
    if (handle) return {handle, ERROR_SUCCESS};
    DWORD reason = LoadFailureReason(ERROR_INVALID_DATA);
    if (from) reason = MissingResourceReason(from, MAKEINTRESOURCEA(RESOURCE_KINDS[kind].resourceType), id, reason);
    return {nullptr, reason};
}

// Every form: the module chosen, the resource loaded, the report shown and
// a named file given back, the reason set once.
template <bool MayNameFile>
void* LoadOfKind(ResourceKind kind, ResourceRequest request, int32_t reportFlag, const char* fileName)
{
    // The work area, the module table and the heaps are the set-up
    // thread's: a call of another thread touches none of them.
    if (!OnRuntimeThread()) return nullptr;
    // Own copies: the caller's texts may lie in the work area, where a
    // report is built.
    StringVariable nameCopy = nullptr;
    StringVariable fileCopy = nullptr;
    StringNewCopy(&nameCopy, request.name);
    request.nameCopy = nameCopy;
    const bool namesFile = MayNameFile && NamesFile(fileName);
    if (namesFile) StringNewCopy(&fileCopy, fileName);

    // System numbers are only taken once a module was found, own or external.
    const ModuleChoice choice = namesFile ? OpenNamedFile(fileCopy, reportFlag) : ChooseOwnModule(reportFlag);
    LoadResult load = {nullptr, choice.reason};
    if (choice.module) {
        load = namesFile ? LoadFromFile(kind, choice.module, request)
                         : LoadFromOwnModule<MayNameFile>(kind, choice.module, request);
        if (!load.handle && reportFlag)
            ReportFailedResource(kind, request.number >= 0 ? nullptr : nameCopy ? nameCopy : EMPTY_TEXT,
                                 request.number, load.reason);
    }
    // After any report box: the box is shown while the file is still mapped.
    if (namesFile) ModuleClose(LOADER_MODULE_SLOT);

    StringFree(fileCopy);
    StringFree(nameCopy);
    SetLastError(load.reason);
    return load.handle;
}

// One call for the four short forms, not four: the program's size counts.
[[gnu::noinline]] void* LoadOwnResourceOfKind(ResourceKind kind, int32_t number, const char* name, int32_t reportFlag)
{
    return LoadOfKind<false>(kind, ResourceRequest{number, name, nullptr, false, 0, 0}, reportFlag, nullptr);
}

void* LoadFullForm(ResourceKind kind, int32_t number, const char* name, int32_t reportFlag, const char* fileName)
{
    return LoadOfKind<true>(kind, ResourceRequest{number, name, nullptr, false, 0, 0}, reportFlag, fileName);
}

void* LoadSizedForm(ResourceKind kind, int32_t number, const char* name, int32_t reportFlag, const char* fileName,
                    int32_t width, int32_t height)
{
    return LoadOfKind<true>(kind, ResourceRequest{number, name, nullptr, true, width, height}, reportFlag, fileName);
}

}  // namespace

LoadResult LoadFromFile(ResourceKind kind, HMODULE file, const ResourceRequest& request)
{
    if (const DWORD refusal = RequestRefusal(request)) return {nullptr, refusal};
    const LPCSTR id = RequestId(request);
    int32_t width = request.width;
    int32_t height = request.height;
    if (SystemNumber(kind, request.number)) {
        // The system's own, shared as the plain calls give it; at a size,
        // the caller's copy.
        SetLastError(ERROR_SUCCESS);
        void* handle = request.sized ? ImageAtSize(kind, nullptr, id, width, height) : WindowsLoad(kind, nullptr, id);
        return {handle, handle ? ERROR_SUCCESS : LoadFailureReason(ERROR_INVALID_DATA)};
    }
    // Only checked bytes of the file reach the system, and its icons and
    // cursors are the caller's alone.
    FileSides(kind, width, height);
    return ReadFileResource(file, kind, id, width, height);
}

HMENU LoadMenuResource(int32_t number, const char* name, int32_t reportFlag)
{
    return static_cast<HMENU>(LoadOwnResourceOfKind(MENU_KIND, number, name, reportFlag));
}

HICON LoadIconResource(int32_t number, const char* name, int32_t reportFlag)
{
    return static_cast<HICON>(LoadOwnResourceOfKind(ICON_KIND, number, name, reportFlag));
}

HBITMAP LoadBitmapResource(int32_t number, const char* name, int32_t reportFlag)
{
    return static_cast<HBITMAP>(LoadOwnResourceOfKind(BITMAP_KIND, number, name, reportFlag));
}

HCURSOR LoadCursorResource(int32_t number, const char* name, int32_t reportFlag)
{
    return static_cast<HCURSOR>(LoadOwnResourceOfKind(CURSOR_KIND, number, name, reportFlag));
}

HMENU LoadMenuResource(int32_t number, const char* name, int32_t reportFlag, const char* fileName)
{
    return static_cast<HMENU>(LoadFullForm(MENU_KIND, number, name, reportFlag, fileName));
}

HICON LoadIconResource(int32_t number, const char* name, int32_t reportFlag, const char* fileName)
{
    return static_cast<HICON>(LoadFullForm(ICON_KIND, number, name, reportFlag, fileName));
}

HBITMAP LoadBitmapResource(int32_t number, const char* name, int32_t reportFlag, const char* fileName)
{
    return static_cast<HBITMAP>(LoadFullForm(BITMAP_KIND, number, name, reportFlag, fileName));
}

HCURSOR LoadCursorResource(int32_t number, const char* name, int32_t reportFlag, const char* fileName)
{
    return static_cast<HCURSOR>(LoadFullForm(CURSOR_KIND, number, name, reportFlag, fileName));
}

HICON LoadIconResource(int32_t number, const char* name, int32_t reportFlag, const char* fileName, int32_t width,
                       int32_t height)
{
    return static_cast<HICON>(LoadSizedForm(ICON_KIND, number, name, reportFlag, fileName, width, height));
}

HCURSOR LoadCursorResource(int32_t number, const char* name, int32_t reportFlag, const char* fileName, int32_t width,
                           int32_t height)
{
    return static_cast<HCURSOR>(LoadSizedForm(CURSOR_KIND, number, name, reportFlag, fileName, width, height));
}

}  // namespace vantrel
