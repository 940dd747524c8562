// The Windows side of the checks of named files: the test of the view's
// bytes that the checks ask for, names and languages as the system looks
// them up, the private copy of each resource, and the system calls that
// make a handle of a checked copy.
#include "reslib/file_resources.h"

#include "reslib/loader_module.h"
#include "reslib/resource_checks.h"
#include "runtime/code_page.h"
#include "runtime/heaps.h"

namespace vantrel {

namespace {

// Names up to this length are upper-cased on the stack.
constexpr int32_t SHORT_NAME_LENGTH = 64;
constexpr uint32_t STRINGS_PER_BLOCK = 16;
constexpr uint32_t MAX_STRING_NUMBER = 0xFFFF;
constexpr DWORD ICON_FORMAT_VERSION = 0x00030000;
// The languages tried for a request: at most one of each candidate.
constexpr uint32_t MAX_LANGUAGES = 8;
// The low two bits of a data-file module handle are flags, not address.
constexpr uintptr_t HANDLE_FLAG_BITS = 3;
constexpr uintptr_t FLAT_DATA_FILE = 1;
// The alignment a view-aligned copy keeps: more than the 4 an extended
// menu's fields align to.
constexpr uintptr_t VIEW_ALIGNMENT = 8;

bool Fail(DWORD error)
{
    SetLastError(error);
    return false;
}

// What a loader gives when it gives nothing, with the reason set.
template <typename Result>
Result Nothing(DWORD error)
{
    SetLastError(error);
    return Result{};
}

// ---- The view -------------------------------------------------------------

bool ReadableProtection(DWORD protect)
{
    // An execute-only page reads as well: the processor has no pages that
    // execute but cannot be read, and the system's loaders read them.
    constexpr DWORD READABLE = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE | PAGE_EXECUTE_READ |
                               PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    return !(protect & (PAGE_GUARD | PAGE_NOACCESS)) && (protect & READABLE);
}

// The test the checks ask for, over exactly [rva, rva + size): every region
// of it committed, of the view's own mapping, readable and not guarded. A
// view may have hundreds of regions, and pages without access between
// readable ones.
bool ViewRangeReadable(const void* context, uint32_t rva, uint32_t size)
{
    const void* base = context;
    const uint64_t first = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(base)) + rva;
    const uint64_t end = first + size;
    if (end > static_cast<uint64_t>(UINTPTR_MAX) + 1) return false;
    for (uint64_t at = first; at < end;) {
        MEMORY_BASIC_INFORMATION info{};
        if (!VirtualQuery(reinterpret_cast<const void*>(static_cast<uintptr_t>(at)), &info, sizeof(info))) return false;
        if (info.AllocationBase != base || info.State != MEM_COMMIT || !ReadableProtection(info.Protect)) return false;
        at = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(info.BaseAddress)) + info.RegionSize;
    }
    return true;
}

// The headers of the image a data-file handle maps. Both flags the module
// table maps with lay the file out as an image; the data-file flag alone
// would not.
bool OpenFileImage(HMODULE module, ImageHeaders& headers)
{
    const uintptr_t handle = reinterpret_cast<uintptr_t>(module);
    const auto* base = reinterpret_cast<const uint8_t*>(handle & ~HANDLE_FLAG_BITS);
    if ((handle & HANDLE_FLAG_BITS) == FLAT_DATA_FILE || !base) return Fail(ERROR_RESOURCE_DATA_NOT_FOUND);
    const ImageView view = {base, ViewRangeReadable, base};
    // A view the system could not be asked about (VirtualQuery refused for
    // want of memory) is not one without resources.
    return OpenImage(view, headers) || Fail(ShortageOr(ERROR_RESOURCE_DATA_NOT_FOUND));
}

// ---- Names and languages -------------------------------------------------

ResourceKey TypeKey(LPCSTR type)
{
    return NumberKey(static_cast<uint16_t>(reinterpret_cast<uintptr_t>(type)));
}

// A name as the system's loader of its kind takes it: an integer
// identifier is that number, "#" and a decimal number is that number, any
// other text is compared in upper case, as a Unicode text of the ANSI code
// page. LoadMenuA asks FindResourceA (NumberRule::Ansi), which converts
// the name itself: a lead byte with no byte behind it ends the name there.
// LoadImageA and LoadBitmapA convert the name as MultiByteToWideChar does
// and ask FindResourceW (NumberRule::Unicode).
class NameKey {
public:
    NameKey(LPCSTR name, NumberRule rule) : rule_(rule)
    {
        if (IS_INTRESOURCE(name)) {
            key_ = NumberKey(static_cast<uint16_t>(reinterpret_cast<uintptr_t>(name)));
            error_ = ERROR_SUCCESS;
        } else if (name[0] == '#') {
            uint16_t number = 0;
            if (ParseResourceNumber(name + 1, rule_, number)) {
                key_ = NumberKey(number);
                error_ = ERROR_SUCCESS;
            }
        } else {
            Convert(name);
        }
    }
    ~NameKey()
    {
        if (heapText_) HeapFree(MainHeap, 0, heapText_);
    }
    NameKey(const NameKey&) = delete;
    NameKey& operator=(const NameKey&) = delete;

    // ERROR_SUCCESS, or why the name names nothing.
    DWORD Error() const { return error_; }
    const ResourceKey& Key() const { return key_; }

private:
    // The bytes of the name FindResourceA converts: all, but a lead byte
    // last, which its conversion maps to a NUL.
    static int AnsiNameBytes(const char* name)
    {
        int at = 0;
        while (name[at]) {
            if (!IsDBCSLeadByte(static_cast<BYTE>(name[at]))) ++at;
            else if (name[at + 1]) at += 2;
            else break;
        }
        return at;
    }

    void Convert(const char* name)
    {
        const int bytes = rule_ == NumberRule::Ansi ? AnsiNameBytes(name) : lstrlenA(name);
        if (!bytes) {
            key_ = vantrel::NameKey(reinterpret_cast<const uint16_t*>(shortText_), 0);
            error_ = ERROR_SUCCESS;
            return;
        }
        const int characters = MultiByteToWideChar(CP_ACP, 0, name, bytes, nullptr, 0);
        if (characters <= 0) return Refused();
        const int length = characters + 1;
        WCHAR* text = shortText_;
        if (length > SHORT_NAME_LENGTH) {
            heapText_ = static_cast<WCHAR*>(HeapAlloc(MainHeap, 0, static_cast<SIZE_T>(length) * sizeof(WCHAR)));
            if (!heapText_) {
                error_ = ERROR_NOT_ENOUGH_MEMORY;
                return;
            }
            text = heapText_;
        }
        if (MultiByteToWideChar(CP_ACP, 0, name, bytes, text, characters) != characters) return Refused();
        CharUpperBuffW(text, static_cast<DWORD>(characters));
        key_ = vantrel::NameKey(reinterpret_cast<const uint16_t*>(text), static_cast<uint32_t>(characters));
        error_ = ERROR_SUCCESS;
    }

    // A conversion the system refused names nothing, for the system's reason.
    void Refused()
    {
        const DWORD reason = GetLastError();
        if (reason) error_ = reason;
    }

    NumberRule rule_;
    ResourceKey key_ = {nullptr, 0, 0};
    DWORD error_ = ERROR_RESOURCE_NAME_NOT_FOUND;
    WCHAR shortText_[SHORT_NAME_LENGTH];
    WCHAR* heapText_ = nullptr;
};

// The languages tried for a request without one, in the system's order:
// neutral, the thread's, the user's and the system's (each also with a
// neutral sublanguage), English. (The checks then take the directory's
// first entry.)
uint32_t LanguagesToTry(uint16_t* languages)
{
    const LANGID thread = LANGIDFROMLCID(GetThreadLocale());
    const LANGID user = LANGIDFROMLCID(GetUserDefaultLCID());
    const LANGID system = LANGIDFROMLCID(GetSystemDefaultLCID());
    const LANGID candidates[] = {
        MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
        thread,
        user,
        static_cast<LANGID>(MAKELANGID(PRIMARYLANGID(user), SUBLANG_NEUTRAL)),
        system,
        static_cast<LANGID>(MAKELANGID(PRIMARYLANGID(system), SUBLANG_NEUTRAL)),
        MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT),
    };
    static_assert(sizeof(candidates) / sizeof(candidates[0]) <= MAX_LANGUAGES, "room for every candidate");
    uint32_t count = 0;
    for (LANGID candidate : candidates) {
        bool seen = false;
        for (uint32_t i = 0; i < count; ++i) seen = seen || languages[i] == candidate;
        if (!seen) languages[count++] = candidate;
    }
    return count;
}

DWORD LookupError(ResourceLookup lookup)
{
    switch (lookup) {
    case ResourceLookup::Found: return ERROR_SUCCESS;
    case ResourceLookup::TypeMissing: return ERROR_RESOURCE_TYPE_NOT_FOUND;
    case ResourceLookup::NameMissing: return ERROR_RESOURCE_NAME_NOT_FOUND;
    case ResourceLookup::LanguageMissing: return ERROR_RESOURCE_LANG_NOT_FOUND;
    case ResourceLookup::Malformed: return ERROR_INVALID_DATA;
    }
    return ERROR_INVALID_DATA;
}

// ---- The private copy ------------------------------------------------------

// One resource's bytes in a block of the main heap: what the checks read
// and all that the system is given, whatever becomes of the view
// meanwhile. A copy made VIEW_ALIGNED lies at the address the bytes have
// in the view, modulo 8, for a parser that aligns to addresses (the
// system's parse of an extended menu); any other at the block's start.
class ResourceCopy {
public:
    enum Placement { BLOCK_ALIGNED, VIEW_ALIGNED };
    explicit ResourceCopy(Placement placement = BLOCK_ALIGNED) : placement_(placement) {}
    ~ResourceCopy()
    {
        if (block_) HeapFree(MainHeap, 0, block_);
    }
    ResourceCopy(const ResourceCopy&) = delete;
    ResourceCopy& operator=(const ResourceCopy&) = delete;

    // The bytes where the checks found them, tested readable.
    bool Take(const ImageHeaders& headers, const ResourceLocation& location)
    {
        const uint8_t* from = headers.view.base + location.rva;
        const SIZE_T room = placement_ == VIEW_ALIGNED ? VIEW_ALIGNMENT - 1 : 0;
        block_ = static_cast<uint8_t*>(HeapAlloc(MainHeap, 0, (location.size ? location.size : 1) + room));
        if (!block_) return Fail(ERROR_NOT_ENOUGH_MEMORY);
        data_ = block_;
        if (placement_ == VIEW_ALIGNED)
            data_ += (reinterpret_cast<uintptr_t>(from) - reinterpret_cast<uintptr_t>(block_)) & (VIEW_ALIGNMENT - 1);
        CopyMemory(data_, from, location.size);
        size_ = location.size;
        return true;
    }

    uint8_t* Data() const { return data_; }
    uint32_t Size() const { return size_; }

private:
    Placement placement_;
    uint8_t* block_ = nullptr;
    uint8_t* data_ = nullptr;
    uint32_t size_ = 0;
};

// One resource of the open image, found as FindResourceA finds it, then
// copied.
bool CopyResource(const ImageHeaders& headers, const ResourceKey& type, const ResourceKey& name, ResourceCopy& copy)
{
    uint16_t languages[MAX_LANGUAGES];
    const uint32_t languageCount = LanguagesToTry(languages);
    ResourceLocation location{};
    const ResourceLookup lookup = FindResourceData(headers, type, name, languages, languageCount, location);
    if (lookup == ResourceLookup::Malformed) return Fail(ShortageOr(ERROR_INVALID_DATA));
    if (lookup != ResourceLookup::Found) return Fail(LookupError(lookup));
    if (!copy.Take(headers, location)) return false;
    // What the system calls made of the copy then say is theirs alone.
    SetLastError(ERROR_SUCCESS);
    return true;
}

// The copied bytes of one resource of the named file, with the image's
// headers for what a resource leads on to.
bool CopyFileResource(HMODULE module, LPCSTR type, LPCSTR name, ImageHeaders& headers, ResourceCopy& copy)
{
    // Every reason from here on is this load's.
    SetLastError(ERROR_SUCCESS);
    const NameKey key(name, type == RT_MENU ? NumberRule::Ansi : NumberRule::Unicode);
    if (key.Error() != ERROR_SUCCESS) return Fail(key.Error());
    return OpenFileImage(module, headers) && CopyResource(headers, TypeKey(type), key.Key(), copy);
}

// What a system call that made nothing of a checked copy leaves: its own
// reason when it was short of memory or handles, else that the bytes did
// not hold together.
template <typename Handle>
Handle MadeOrInvalid(Handle handle)
{
    if (!handle) SetLastError(ShortageOr(ERROR_INVALID_DATA));
    return handle;
}

// ---- Icons and cursors -----------------------------------------------------

HICON LoadFileIconOrCursor(HMODULE module, LPCSTR name, bool icon, int32_t width, int32_t height)
{
    if (width < 0 || height < 0) return Nothing<HICON>(ERROR_INVALID_PARAMETER);
    ImageHeaders headers{};
    ResourceCopy group;
    if (!CopyFileResource(module, icon ? RT_GROUP_ICON : RT_GROUP_CURSOR, name, headers, group)) return nullptr;
    // The system picks the member from the group's entries alone.
    if (!CheckIconGroup(group.Data(), group.Size())) return Nothing<HICON>(ERROR_INVALID_DATA);
    const UINT flags = width || height ? 0 : LR_DEFAULTSIZE;
    const int member = LookupIconIdFromDirectoryEx(group.Data(), icon, width, height, flags);
    if (member <= 0 || member > 0xFFFF) return MadeOrInvalid<HICON>(nullptr);

    // A member the group names but the file lacks is a group that fails.
    ResourceCopy image;
    if (!CopyResource(headers, TypeKey(icon ? RT_ICON : RT_CURSOR), NumberKey(static_cast<uint16_t>(member)), image)) {
        if (!SystemShortage(GetLastError())) SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    if (!CheckIconImage(image.Data(), image.Size(), !icon)) return Nothing<HICON>(ERROR_INVALID_DATA);
    return MadeOrInvalid(
        CreateIconFromResourceEx(image.Data(), image.Size(), icon, ICON_FORMAT_VERSION, width, height, flags));
}

}  // namespace

HICON LoadFileIcon(HMODULE module, LPCSTR name, int32_t width, int32_t height)
{
    return LoadFileIconOrCursor(module, name, true, width, height);
}

HCURSOR LoadFileCursor(HMODULE module, LPCSTR name, int32_t width, int32_t height)
{
    return LoadFileIconOrCursor(module, name, false, width, height);
}

// ---- Bitmaps, menus and strings --------------------------------------------

HBITMAP LoadFileBitmap(HMODULE module, LPCSTR name)
{
    ImageHeaders headers{};
    ResourceCopy dib;
    if (!CopyFileResource(module, RT_BITMAP, name, headers, dib)) return nullptr;
    BitmapLayout layout{};
    if (!CheckBitmap(dib.Data(), dib.Size(), layout)) return Nothing<HBITMAP>(ERROR_INVALID_DATA);
    // Any of the header forms (12, 40, 108 or 124 bytes) as the system
    // reads it from its first field.
    const auto* info = reinterpret_cast<const BITMAPINFO*>(dib.Data());
    const uint8_t* bits = dib.Data() + layout.bits;
    // As the system loads a bitmap resource: black and white give a
    // monochrome bitmap, anything else one of the screen's format.
    // Without the screen's DC the bitmap would be made monochrome: none.
    HDC screen = GetDC(nullptr);
    if (!screen) return Nothing<HBITMAP>(ERROR_NOT_ENOUGH_MEMORY);
    HBITMAP bitmap = nullptr;
    if (layout.monochrome) {
        bitmap = CreateBitmap(layout.width, layout.rows, 1, 1, nullptr);
        if (bitmap && !SetDIBits(screen, bitmap, 0, static_cast<UINT>(layout.rows), bits, info, DIB_RGB_COLORS)) {
            DeleteObject(bitmap);
            bitmap = nullptr;
        }
    } else {
        bitmap = CreateDIBitmap(screen, &info->bmiHeader, CBM_INIT, bits, info, DIB_RGB_COLORS);
    }
    ReleaseDC(nullptr, screen);
    return MadeOrInvalid(bitmap);
}

HMENU LoadFileMenu(HMODULE module, LPCSTR name)
{
    ImageHeaders headers{};
    ResourceCopy menu(ResourceCopy::VIEW_ALIGNED);
    if (!CopyFileResource(module, RT_MENU, name, headers, menu)) return nullptr;
    if (!CheckMenuTemplate(menu.Data(), menu.Size())) return Nothing<HMENU>(ERROR_INVALID_DATA);
    return MadeOrInvalid(LoadMenuIndirectA(menu.Data()));
}

namespace {

// An entry is converted in pieces of this many UTF-16 units, each into
// room for the most bytes a unit takes (three in UTF-8; a surrogate pair
// takes four for its two): every unit is converted once, whatever the cut.
constexpr int32_t CONVERSION_PIECE_UNITS = 1024;
constexpr int32_t MAX_BYTES_PER_UNIT = 3;

// The entry as LoadStringA converts it: unit by unit in the ANSI code page
// (a surrogate pair as one character), as many whole characters as fit
// into `room` bytes, stopping at the first that does not. Gives the bytes
// written, or -1 with the reason set when the system refused a conversion.
int32_t ConvertEntry(const WCHAR* text, int32_t length, char* destination, int32_t room)
{
    char piece[CONVERSION_PIECE_UNITS * MAX_BYTES_PER_UNIT];
    int32_t written = 0;
    for (int32_t at = 0; at < length && written < room;) {
        int32_t units = length - at < CONVERSION_PIECE_UNITS ? length - at : CONVERSION_PIECE_UNITS;
        // A pair is never split between two pieces.
        if (at + units < length && IS_HIGH_SURROGATE(text[at + units - 1]) && IS_LOW_SURROGATE(text[at + units]))
            --units;
        const int32_t left = room - written;
        // Straight into the destination where the piece fits whatever it
        // holds; else through the piece's room, and cut there.
        const bool fits = left >= units * MAX_BYTES_PER_UNIT;
        char* into = fits ? destination + written : piece;
        SetLastError(ERROR_SUCCESS);
        const int bytes = WideCharToMultiByte(CP_ACP, 0, text + at, units, into, fits ? left : static_cast<int>(sizeof piece),
                                              nullptr, nullptr);
        if (bytes <= 0) {
            const DWORD reason = GetLastError();
            SetLastError(reason ? reason : ERROR_NO_UNICODE_TRANSLATION);
            return -1;
        }
        if (fits) {
            written += bytes;
        } else {
            const int32_t kept = bytes <= left ? bytes : WholeCharactersWithin(piece, left);
            CopyMemory(destination + written, piece, static_cast<SIZE_T>(kept));
            written += kept;
            if (kept < bytes) break;
        }
        at += units;
    }
    return written;
}

}  // namespace

int32_t LoadFileString(HMODULE module, uint32_t number, char* destination, int32_t maximumLength, int32_t* written)
{
    destination[0] = '\0';
    if (written) *written = 0;
    if (maximumLength < 0) return Nothing<int32_t>(ERROR_INVALID_PARAMETER);
    if (number > MAX_STRING_NUMBER) return Nothing<int32_t>(ERROR_RESOURCE_NAME_NOT_FOUND);
    ImageHeaders headers{};
    ResourceCopy block;
    const LPCSTR blockName = MAKEINTRESOURCEA(number / STRINGS_PER_BLOCK + 1);
    if (!CopyFileResource(module, RT_STRING, blockName, headers, block)) return 0;
    uint32_t textOffset = 0;
    uint32_t length = 0;
    if (!FindStringEntry(block.Data(), block.Size(), number % STRINGS_PER_BLOCK, textOffset, length))
        return Nothing<int32_t>(ERROR_INVALID_DATA);
    if (!length) return Nothing<int32_t>(ERROR_RESOURCE_NAME_NOT_FOUND);
    const auto* text = reinterpret_cast<LPCWSTR>(block.Data() + textOffset);
    const int32_t bytes = ConvertEntry(text, static_cast<int32_t>(length), destination, maximumLength);
    if (bytes < 0) {
        destination[0] = '\0';
        return 0;
    }
    destination[bytes] = '\0';
    if (written) *written = bytes;
    return static_cast<int32_t>(length);
}

}  // namespace vantrel
