// The Windows side of the checks of named files: the test of the view's
// bytes that the checks ask for, names and languages as the system looks
// them up, the private copy of each resource, and the system calls that
// make a handle of a checked copy.
//
// The library never reads the view in place. Under Wine a page of the
// view that is mapped from the file (always the headers, and any section
// whose file position is a multiple of a page) faults when read once a
// process outside has cut the file short there, in any code and whatever
// was tested before. The view is read by one copy routine whose fault a
// vectored handler ends, so that the copy reports it: the resource's bytes
// reach their private copy that way, and the checks walk the headers and
// the directory in a shadow of the view, a reservation as large whose
// pages are filled by that copy on first touch.
#include "reslib/file_resources.h"

#include "reslib/loader_module.h"
#include "reslib/resource_checks.h"
#include "runtime/code_page.h"
#include "runtime/heaps.h"

#include <string.h>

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
constexpr uint32_t PAGE_BYTES = 0x1000;
// The shadow's pages filled at one fault (where the view can be read
// whole there), and the resources small enough to be copied from it.
constexpr uintptr_t FILL_BLOCK = 0x2000;
constexpr uint32_t SHADOW_COPY_LIMIT = 0x10000;
// Where a DOS header gives the NT headers, and where they give the image
// size (the same in both forms of the optional header).
constexpr uint32_t NT_OFFSET_AT = 0x3C;
constexpr uint32_t IMAGE_SIZE_AT = 4 + 20 + 56;
constexpr uint16_t TYPE_ANIMATED_CURSOR = 21;
constexpr uint16_t TYPE_ANIMATED_ICON = 22;
constexpr uint32_t CURSOR_HOT_SPOT_BYTES = 4;
constexpr uint8_t PNG_FIRST_BYTE = 0x89;
constexpr uint32_t PNG_WIDTH_AT = 16;  // signature, chunk length and type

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

}  // namespace

// ---- The view -------------------------------------------------------------

static bool ReadableProtection(DWORD protect)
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


// A copy that survives a fault: one string move, which the handler below
// ends where a read of it faults, leaving in eax the bytes not copied.
extern "C" uint32_t ViewCopy(uint8_t* to, const uint8_t* from, uint32_t size);
extern "C" const char ViewCopyMove[];
extern "C" const char ViewCopyDone[];
asm(".text\n"
    ".globl _ViewCopy\n"
    "_ViewCopy:\n"
    "    pushl %esi\n"
    "    pushl %edi\n"
    "    movl 12(%esp), %edi\n"
    "    movl 16(%esp), %esi\n"
    "    movl 20(%esp), %ecx\n"
    "    cld\n"
    ".globl _ViewCopyMove\n"
    "_ViewCopyMove:\n"
    "    rep movsb\n"
    ".globl _ViewCopyDone\n"
    "_ViewCopyDone:\n"
    "    movl %ecx, %eax\n"
    "    popl %edi\n"
    "    popl %esi\n"
    "    ret\n");

namespace {

// Bytes of the view, copied so that a page the file no longer backs fails
// the copy instead of faulting (the reader's handler ends the fault).
bool ReadView(const uint8_t* from, uint8_t* to, SIZE_T size)
{
    return ViewCopy(to, from, static_cast<uint32_t>(size)) == 0;
}

// The view as the checks read it: a reservation of its size at the same
// offsets, each page filled from the view when first touched. A page that
// cannot be read stays zeros and marks the shadow cut: what was found in
// it is not used.
struct ViewShadow {
    const uint8_t* view;
    uint8_t* pages;
    uint32_t size;
    bool cut;
};

// Regions of the view found readable, kept: the view's own mapping does
// not change its protection, and asking the system again was most of a
// load from a file held open.
constexpr uint32_t KEPT_REGIONS = 8;
struct ViewRegion {
    uint64_t start;
    uint64_t end;
};

// A file's image as the reader reads it: the shadow of its view, its
// headers checked once (pointing into the shadow: a private copy), why it
// cannot be read when it cannot, and the readable regions of its view.
struct FileImage {
    ViewShadow shadow;
    ImageHeaders headers;
    bool opened;  // the headers were read (or found to be none), and hold
    DWORD openReason;
    uint32_t fileBytes;  // ImageFileBytes of the headers: what a copy may take at most
    void* handler;  // a held file's own reader handler, for all its reads
    ViewRegion regions[KEPT_REGIONS];
    uint32_t regionCount;
    uint32_t nextRegion;  // the one replaced when all are taken
};

// The library runs on one thread; this is the shadow it walks, there.
ViewShadow* ActiveShadow = nullptr;
DWORD ActiveThread = 0;

// Pages of the shadow made readable for their filling (they go with its
// reservation); false when the system refused.
bool CommitShadowPages(ViewShadow& shadow, uintptr_t page, SIZE_T size)
{
    uint8_t* const pages = shadow.pages + page;
    // Pages of a reservation that the reader releases whole: nothing to free here.
    // cppcheck-suppress leakReturnValNotUsed
    const bool committed = VirtualAlloc(pages, size, MEM_COMMIT, PAGE_READWRITE) != nullptr;
    return committed;
}

// One page of the shadow filled from the view; a page the view no longer
// backs stays zeros and marks the shadow cut. False when the page could
// not be made at all: the walk cannot go on there.
bool FillPage(ViewShadow& shadow, uintptr_t page)
{
    // (Committed pages go with the reservation.)
    // cppcheck-suppress leakReturnValNotUsed
    if (!CommitShadowPages(shadow, page, PAGE_BYTES)) return false;
    if (ReadView(shadow.view + page, shadow.pages + page, PAGE_BYTES)) return true;
    ZeroMemory(shadow.pages + page, PAGE_BYTES);
    shadow.cut = true;
    return true;
}

// A page of the shadow not filled yet, filled. Pages are filled a block at
// a time, so that a walk takes few faults; where a block cannot be read
// whole each page is filled alone, when it is touched (a page without
// access that the checks never read is no cut).
LONG FillShadowPage(ViewShadow& shadow, uintptr_t address)
{
    const uintptr_t page = (address - reinterpret_cast<uintptr_t>(shadow.pages)) & ~static_cast<uintptr_t>(PAGE_BYTES - 1);
    MEMORY_BASIC_INFORMATION info{};
    if (!VirtualQuery(shadow.pages + page, &info, sizeof(info))) {
        // Where the system cannot say how far the unfilled pages run, this
        // one is filled alone. (A filled page is read-write: every fault in
        // the shadow is one of a page not filled yet.)
        return FillPage(shadow, page) ? EXCEPTION_CONTINUE_EXECUTION : EXCEPTION_CONTINUE_SEARCH;
    }
    if (info.State == MEM_COMMIT) return EXCEPTION_CONTINUE_SEARCH;  // filled already: a fault of its own
    // The pages from here on not filled yet, up to a block's worth: a
    // walk reads on from where it is.
    const uintptr_t run = info.RegionSize < FILL_BLOCK ? info.RegionSize : FILL_BLOCK;
    // cppcheck-suppress leakNoVarFunctionCall
    if (CommitShadowPages(shadow, page, run)) {
        if (ReadView(shadow.view + page, shadow.pages + page, run)) return EXCEPTION_CONTINUE_EXECUTION;
        VirtualFree(shadow.pages + page, run, MEM_DECOMMIT);
    }
    return FillPage(shadow, page) ? EXCEPTION_CONTINUE_EXECUTION : EXCEPTION_CONTINUE_SEARCH;
}

// The reader's one handler: a fault in the active shadow fills its page;
// a fault of the copy's move ends the move, which goes on behind with
// what is left.
LONG CALLBACK ReaderFault(EXCEPTION_POINTERS* exception)
{
    const EXCEPTION_RECORD* record = exception->ExceptionRecord;
    const DWORD code = record->ExceptionCode;
    ViewShadow* shadow = ActiveShadow;
    if (shadow && code == EXCEPTION_ACCESS_VIOLATION && record->NumberParameters >= 2 &&
        ActiveThread == GetCurrentThreadId()) {
        const uintptr_t address = record->ExceptionInformation[1];
        const uintptr_t start = reinterpret_cast<uintptr_t>(shadow->pages);
        if (address >= start && address - start < shadow->size) return FillShadowPage(*shadow, address);
    }
    if (code != EXCEPTION_ACCESS_VIOLATION && code != EXCEPTION_IN_PAGE_ERROR && code != STATUS_GUARD_PAGE_VIOLATION)
        return EXCEPTION_CONTINUE_SEARCH;
    if (exception->ContextRecord->Eip != reinterpret_cast<DWORD>(ViewCopyMove)) return EXCEPTION_CONTINUE_SEARCH;
    exception->ContextRecord->Eip = reinterpret_cast<DWORD>(ViewCopyDone);
    return EXCEPTION_CONTINUE_EXECUTION;
}

// The test the checks ask for, over the view of `image` from `rva` on:
// regions kept from an earlier test pass without a question to the
// system; a region found readable is kept.
bool KeptRangeReadable(FileImage& image, uint32_t rva, uint32_t size)
{
    const auto* base = image.shadow.view;
    uint64_t at = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(base)) + rva;
    const uint64_t end = at + size;
    if (end > static_cast<uint64_t>(UINTPTR_MAX) + 1) return false;
    while (at < end) {
        bool kept = false;
        for (uint32_t i = 0; i < image.regionCount && !kept; ++i) {
            if (image.regions[i].start <= at && at < image.regions[i].end) {
                at = image.regions[i].end;
                kept = true;
            }
        }
        if (kept) continue;
        MEMORY_BASIC_INFORMATION info{};
        if (!VirtualQuery(reinterpret_cast<const void*>(static_cast<uintptr_t>(at)), &info, sizeof(info))) return false;
        if (info.AllocationBase != base || info.State != MEM_COMMIT || !ReadableProtection(info.Protect)) return false;
        const uint64_t regionStart = reinterpret_cast<uintptr_t>(info.BaseAddress);
        const ViewRegion region = {regionStart, regionStart + info.RegionSize};
        if (image.regionCount < KEPT_REGIONS) {
            image.regions[image.regionCount++] = region;
        } else {
            image.regions[image.nextRegion] = region;
            image.nextRegion = (image.nextRegion + 1) % KEPT_REGIONS;
        }
        at = region.end;
    }
    return true;
}

// The checks' test of a range: inside the shadow, and readable in the view.
bool ShadowRangeReadable(const void* context, uint32_t rva, uint32_t size)
{
    // The context is the image the checks were given, which keeps what the
    // tests found.
    auto& image = *static_cast<FileImage*>(const_cast<void*>(context));
    return rva <= image.shadow.size && size <= image.shadow.size - rva && KeptRangeReadable(image, rva, size);
}

// One read of an image on the library's thread: the reader's handler in
// place and the image's shadow the one it fills, for the read's span.
class ReadScope {
public:
    explicit ReadScope(FileImage& image)
    {
        if (ActiveShadow) return;  // one read at a time
        handler_ = image.handler;
        if (!handler_) handler_ = added_ = AddVectoredExceptionHandler(1, ReaderFault);
        if (!handler_) return;
        image.shadow.cut = false;
        ActiveShadow = &image.shadow;
        ActiveThread = GetCurrentThreadId();
    }
    ~ReadScope()
    {
        if (!handler_) return;
        ActiveShadow = nullptr;
        if (added_) RemoveVectoredExceptionHandler(added_);
    }
    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;

    // Why the read cannot be made (no handler; a read already running), or
    // ERROR_SUCCESS.
    DWORD Refusal() const
    {
        if (handler_) return ERROR_SUCCESS;
        return ActiveShadow ? static_cast<DWORD>(ERROR_RESOURCE_DATA_NOT_FOUND) : static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY);
    }

private:
    void* handler_ = nullptr;
    void* added_ = nullptr;  // for this read alone
};

// The image the checks were given the headers of.
const FileImage& ImageOf(const ImageHeaders& headers)
{
    return *static_cast<const FileImage*>(headers.view.context);
}

const ViewShadow& ShadowOf(const ImageHeaders& headers)
{
    return ImageOf(headers).shadow;
}

// What the checks found is of no use when a page they read was cut off.
bool Intact(const ImageHeaders& headers)
{
    return !ShadowOf(headers).cut || Fail(ERROR_INVALID_DATA);
}

// The shadow given back, and with it what was kept of the image.
void CloseImage(FileImage& image)
{
    if (image.shadow.pages) VirtualFree(image.shadow.pages, 0, MEM_RELEASE);
    image.shadow.pages = nullptr;
    image.opened = false;
    image.regionCount = 0;
    image.nextRegion = 0;
}

// The headers of the image a data-file handle maps, read into the image's
// shadow and checked; the reason when there are none to read. Both flags
// the module table maps with lay the file out as an image; the data-file
// flag alone would not.
DWORD ReadHeaders(HMODULE module, FileImage& image)
{
    const uintptr_t handle = reinterpret_cast<uintptr_t>(module);
    const auto* base = reinterpret_cast<const uint8_t*>(handle & ~HANDLE_FLAG_BITS);
    if ((handle & HANDLE_FLAG_BITS) == FLAT_DATA_FILE || !base) return ERROR_RESOURCE_DATA_NOT_FOUND;
    image.shadow = {base, nullptr, 0, false};
    // A view the system could not be asked about (VirtualQuery refused for
    // want of memory) is not one without resources.
    uint32_t nt = 0;
    uint32_t imageSize = 0;
    if (!KeptRangeReadable(image, 0, PAGE_BYTES) ||
        !ReadView(base + NT_OFFSET_AT, reinterpret_cast<uint8_t*>(&nt), sizeof(nt)) ||
        nt > UINT32_MAX - IMAGE_SIZE_AT || !KeptRangeReadable(image, nt + IMAGE_SIZE_AT, sizeof(imageSize)) ||
        !ReadView(base + nt + IMAGE_SIZE_AT, reinterpret_cast<uint8_t*>(&imageSize), sizeof(imageSize)))
        return ShortageOr(ERROR_RESOURCE_DATA_NOT_FOUND);
    void* pages = VirtualAlloc(nullptr, imageSize ? imageSize : 1, MEM_RESERVE, PAGE_NOACCESS);
    if (!pages) return ERROR_NOT_ENOUGH_MEMORY;
    image.shadow = {base, static_cast<uint8_t*>(pages), imageSize, false};
    const ImageView view = {image.shadow.pages, ShadowRangeReadable, &image};
    if (!OpenImage(view, image.headers))
        return image.shadow.cut ? ERROR_INVALID_DATA : ShortageOr(ERROR_RESOURCE_DATA_NOT_FOUND);
    image.fileBytes = ImageFileBytes(image.headers);
    return image.shadow.cut ? ERROR_INVALID_DATA : ERROR_SUCCESS;
}

// The image opened for a read (inside its ReadScope), once: a reason the
// file itself gives is kept with it; a shortage, or a file cut short
// while it was read, is not, so that the next read tries again.
DWORD OpenFileImage(HMODULE module, FileImage& image)
{
    if (image.opened) return image.openReason;
    CloseImage(image);  // what an opening that failed left
    const DWORD reason = ReadHeaders(module, image);
    if (reason == ERROR_SUCCESS || (reason != ERROR_INVALID_DATA && !SystemShortage(reason))) {
        image.opened = true;
        image.openReason = reason;
    }
    return reason;
}

// ---- Files held open -------------------------------------------------------

// The images of the files held open, each under its module. Slots are
// taken on the library's thread and given back on any: a slot is free
// when both its fields are null, and its module is taken away first.
constexpr uint32_t MAX_KEPT_IMAGES = 32;
struct KeptImage {
    HMODULE volatile module;
    FileImage* volatile image;
};
KeptImage KeptImages[MAX_KEPT_IMAGES];

FileImage* KeptImageOf(HMODULE module)
{
    for (const KeptImage& kept : KeptImages)
        if (kept.module == module) return kept.image;
    return nullptr;
}

}  // namespace

void KeepFileImage(HMODULE module)
{
    if (!module || KeptImageOf(module)) return;
    for (KeptImage& kept : KeptImages) {
        if (kept.module || kept.image) continue;
        // Memory of its own, not of a heap of the library: a holder may
        // end on any thread, also after the library's shutdown.
        auto* image = static_cast<FileImage*>(VirtualAlloc(nullptr, sizeof(FileImage), MEM_COMMIT, PAGE_READWRITE));
        if (!image) return;  // then each read opens the image again
        // Its handler stays for its reads: adding and removing one was a
        // good part of a held load.
        image->handler = AddVectoredExceptionHandler(1, ReaderFault);
        if (!image->handler) {
            VirtualFree(image, 0, MEM_RELEASE);
            return;
        }
        {
            ReadScope scope(*image);
            if (scope.Refusal() == ERROR_SUCCESS) OpenFileImage(module, *image);
        }
        if (image->shadow.cut) CloseImage(*image);
        kept.image = image;
        InterlockedExchangePointer(reinterpret_cast<void* volatile*>(&kept.module), module);
        return;
    }
}

void ForgetFileImage(HMODULE module)
{
    if (!module) return;
    for (KeptImage& kept : KeptImages) {
        if (InterlockedCompareExchangePointer(reinterpret_cast<void* volatile*>(&kept.module), nullptr, module) !=
            module)
            continue;
        FileImage* image = kept.image;
        CloseImage(*image);
        RemoveVectoredExceptionHandler(image->handler);
        VirtualFree(image, 0, MEM_RELEASE);
        InterlockedExchangePointer(reinterpret_cast<void* volatile*>(&kept.image), nullptr);
        return;
    }
}

namespace {

// ---- Names and languages -------------------------------------------------

DirectoryKey TypeKey(LPCSTR type)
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
class NameLookup {
public:
    NameLookup(LPCSTR name, NumberRule rule) : rule_(rule)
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
    ~NameLookup()
    {
        if (heapText_) HeapFree(MainHeap, 0, heapText_);
    }
    NameLookup(const NameLookup&) = delete;
    NameLookup& operator=(const NameLookup&) = delete;

    // ERROR_SUCCESS, or why the name names nothing.
    DWORD Error() const { return error_; }
    const DirectoryKey& Key() const { return key_; }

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
        const int bytes = rule_ == NumberRule::Ansi ? AnsiNameBytes(name) : static_cast<int>(strlen(name));
        if (!bytes) {
            key_ = TextKey(reinterpret_cast<const uint16_t*>(shortText_), 0);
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
        key_ = TextKey(reinterpret_cast<const uint16_t*>(text), static_cast<uint32_t>(characters));
        error_ = ERROR_SUCCESS;
    }

    // A conversion the system refused names nothing, for the system's reason.
    void Refused()
    {
        const DWORD reason = GetLastError();
        if (reason) error_ = reason;
    }

    NumberRule rule_;
    DirectoryKey key_ = {nullptr, 0, 0};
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
// system's parse of an extended menu); any other at the block's start
// (aligned as heap blocks are, 8 bytes, as the checks want).
class ResourceCopy {
public:
    // SHADOW_READ: bytes only read, never rewritten in place, which a held
    // file's reader may take from its shadow as they are: the shadow is a
    // private copy that stays as it was filled while the file is held.
    enum Placement { BLOCK_ALIGNED, VIEW_ALIGNED, SHADOW_READ };
    explicit ResourceCopy(Placement placement = BLOCK_ALIGNED) : placement_(placement) {}
    ~ResourceCopy()
    {
        if (block_) HeapFree(MainHeap, 0, block_);
    }
    ResourceCopy(const ResourceCopy&) = delete;
    ResourceCopy& operator=(const ResourceCopy&) = delete;

    // The bytes where the checks found them, tested readable, as far as
    // the kind can use them and the file can hold them; read from the view
    // without a fault, whatever became of the file.
    bool Take(const ImageHeaders& headers, uint16_t type, const ResourceLocation& location)
    {
        if (location.size <= SHADOW_COPY_LIMIT) return TakeFromShadow(headers, type, location);
        const uint8_t* from = ShadowOf(headers).view + location.rva;
        uint8_t prefix[USABLE_PREFIX_SIZE];
        const uint32_t prefixSize = location.size < USABLE_PREFIX_SIZE ? location.size : USABLE_PREFIX_SIZE;
        if (!ReadView(from, prefix, prefixSize)) return Fail(ERROR_INVALID_DATA);
        uint32_t size = UsableResourceSize(type, prefix, prefixSize, location.size);
        const uint32_t fileBytes = ImageOf(headers).fileBytes;
        if (size > fileBytes) size = fileBytes;
        if (!Intact(headers)) return false;
        if (!Allocate(from, size)) return false;
        const uint32_t known = size < prefixSize ? size : prefixSize;
        CopyMemory(data_, prefix, known);
        if (!ReadView(from + known, data_ + known, size - known)) return Fail(ERROR_INVALID_DATA);
        size_ = size;
        return true;
    }

    uint8_t* Data() const { return data_; }
    uint32_t Size() const { return size_; }

private:
    // A small resource, from the shadow the checks read (which fills its
    // pages as they are touched; mostly they are already).
    bool TakeFromShadow(const ImageHeaders& headers, uint16_t type, const ResourceLocation& location)
    {
        const uint8_t* from = headers.view.base + location.rva;
        const uint32_t prefixSize = location.size < USABLE_PREFIX_SIZE ? location.size : USABLE_PREFIX_SIZE;
        uint32_t size = UsableResourceSize(type, from, prefixSize, location.size);
        const uint32_t fileBytes = ImageOf(headers).fileBytes;
        if (size > fileBytes) size = fileBytes;
        if (placement_ == SHADOW_READ && ImageOf(headers).handler &&
            !(reinterpret_cast<uintptr_t>(from) & (VIEW_ALIGNMENT - 1))) {
            data_ = const_cast<uint8_t*>(from);
            size_ = size;
            return Intact(headers);
        }
        if (!Allocate(ShadowOf(headers).view + location.rva, size)) return false;
        CopyMemory(data_, from, size);
        size_ = size;
        return Intact(headers);
    }

    // The block for `size` bytes that lie at `from` in the view, and where
    // in it they go.
    bool Allocate(const uint8_t* from, uint32_t size)
    {
        const SIZE_T room = placement_ == VIEW_ALIGNED ? VIEW_ALIGNMENT - 1 : 0;
        block_ = static_cast<uint8_t*>(HeapAlloc(MainHeap, 0, (size ? size : 1) + room));
        if (!block_) return Fail(ERROR_NOT_ENOUGH_MEMORY);
        data_ = block_;
        if (placement_ == VIEW_ALIGNED)
            data_ += (reinterpret_cast<uintptr_t>(from) - reinterpret_cast<uintptr_t>(block_)) & (VIEW_ALIGNMENT - 1);
        return true;
    }

    Placement placement_;
    uint8_t* block_ = nullptr;
    uint8_t* data_ = nullptr;
    uint32_t size_ = 0;
};

// One resource of the open image, found as FindResourceA finds it, then
// copied.
bool CopyResource(const ImageHeaders& headers, const DirectoryKey& type, const DirectoryKey& name, ResourceCopy& copy)
{
    uint16_t languages[MAX_LANGUAGES];
    const uint32_t languageCount = LanguagesToTry(languages);
    ResourceLocation location{};
    const ResourceLookup lookup = FindResourceData(headers, type, name, languages, languageCount, location);
    if (!Intact(headers)) return false;
    if (lookup == ResourceLookup::Malformed) return Fail(ShortageOr(ERROR_INVALID_DATA));
    if (lookup != ResourceLookup::Found) return Fail(LookupError(lookup));
    if (!copy.Take(headers, type.number, location)) return false;
    // What the system calls made of the copy then say is theirs alone.
    SetLastError(ERROR_SUCCESS);
    return true;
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

// The size of a checked icon image's picture: from a PNG image's header
// chunk, or from the bitmap header (whose height counts the mask's rows).
void PictureSize(const uint8_t* picture, int32_t& width, int32_t& rows)
{
    auto field = [picture](uint32_t at, uint32_t bytes) {
        uint32_t value = 0;
        for (uint32_t i = bytes; i-- > 0;) value = value << 8 | picture[at + i];
        return value;
    };
    if (picture[0] == PNG_FIRST_BYTE) {
        auto bigEndian = [picture](uint32_t at) {
            return static_cast<int32_t>(static_cast<uint32_t>(picture[at]) << 24 | picture[at + 1] << 16 |
                                        picture[at + 2] << 8 | picture[at + 3]);
        };
        width = bigEndian(PNG_WIDTH_AT);
        rows = bigEndian(PNG_WIDTH_AT + 4);
    } else if (field(0, 4) == sizeof(BITMAPCOREHEADER)) {
        width = static_cast<int32_t>(field(4, 2));
        rows = static_cast<int32_t>(field(6, 2)) / 2;
    } else {
        width = static_cast<int32_t>(field(4, 4));
        rows = static_cast<int32_t>(field(8, 4)) / 2;
    }
}

// A cursor made of `made` (whose hot spot was set to 0,0) with the hot spot
// the image gives, scaled as the system scales it when the picture is
// stretched. CreateIconFromResourceEx cannot be given it: a hot spot that
// reads "RIFF" makes it parse the image as an animated cursor.
HCURSOR WithHotSpot(HCURSOR made, const uint8_t* image, int16_t x, int16_t y)
{
    ICONINFO info{};
    if (!made || !GetIconInfo(made, &info)) {
        if (made) DestroyCursor(made);
        return nullptr;
    }
    DestroyCursor(made);
    BITMAP mask{};
    GetObjectA(info.hbmMask, sizeof(mask), &mask);
    const int32_t width = mask.bmWidth;
    const int32_t height = info.hbmColor ? mask.bmHeight : mask.bmHeight / 2;
    int32_t ownWidth = 0;
    int32_t ownRows = 0;
    PictureSize(image + CURSOR_HOT_SPOT_BYTES, ownWidth, ownRows);
    info.fIcon = FALSE;
    info.xHotspot = static_cast<DWORD>(x);
    info.yHotspot = static_cast<DWORD>(y);
    if (ownWidth != width || ownRows != height) {
        info.xHotspot = static_cast<DWORD>(x * width / ownWidth);
        info.yHotspot = static_cast<DWORD>(y * height / ownRows);
    }
    HCURSOR cursor = CreateIconIndirect(&info);
    DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    return cursor;
}

// One image of an icon or cursor, checked, handed to the icon maker.
HICON MakeIconImage(ResourceCopy& image, bool icon, int32_t width, int32_t height, UINT flags)
{
    int16_t hotSpot[2];
    bool moved = false;
    if (!PrepareIconImage(image.Data(), image.Size(), !icon, hotSpot, moved)) return Nothing<HICON>(ERROR_INVALID_DATA);
    HICON made = CreateIconFromResourceEx(image.Data(), image.Size(), icon, ICON_FORMAT_VERSION, width, height, flags);
    // A hot spot that read "RIFF" was taken out: the cursor gets it back.
    return MadeOrInvalid(moved ? WithHotSpot(made, image.Data(), hotSpot[0], hotSpot[1]) : made);
}

// An animated cursor or icon, which the system loads where a file has no
// group of the name: checked whole, since the system's parser of it is
// not bounded.
HICON LoadAnimated(const ImageHeaders& headers, const DirectoryKey& name, bool icon, int32_t width, int32_t height,
                   UINT flags)
{
    ResourceCopy animation;
    if (!CopyResource(headers, NumberKey(icon ? TYPE_ANIMATED_ICON : TYPE_ANIMATED_CURSOR), name, animation))
        return nullptr;
    if (!CheckAnimated(animation.Data(), animation.Size())) return Nothing<HICON>(ERROR_INVALID_DATA);
    return MadeOrInvalid(CreateIconFromResourceEx(animation.Data(), animation.Size(), icon, ICON_FORMAT_VERSION, width,
                                                  height, flags));
}

HICON ReadIconOrCursor(const ImageHeaders& headers, const DirectoryKey& name, bool icon, int32_t width, int32_t height)
{
    const UINT flags = width || height ? 0 : LR_DEFAULTSIZE;
    ResourceCopy group;
    if (!CopyResource(headers, TypeKey(icon ? RT_GROUP_ICON : RT_GROUP_CURSOR), name, group)) {
        // As the system: a name no group has may be an animated one; its
        // reason is the group's where it is none either.
        const DWORD error = GetLastError();
        if (error != ERROR_RESOURCE_TYPE_NOT_FOUND && error != ERROR_RESOURCE_NAME_NOT_FOUND &&
            error != ERROR_RESOURCE_LANG_NOT_FOUND)
            return nullptr;
        HICON animated = LoadAnimated(headers, name, icon, width, height, flags);
        const DWORD animatedError = GetLastError();
        if (animated) return animated;
        if (animatedError == ERROR_RESOURCE_TYPE_NOT_FOUND || animatedError == ERROR_RESOURCE_NAME_NOT_FOUND ||
            animatedError == ERROR_RESOURCE_LANG_NOT_FOUND)
            SetLastError(error);
        return nullptr;
    }
    // The system picks the member from the group's entries alone, those
    // its count names as far as its size holds them.
    if (!PrepareIconGroup(group.Data(), group.Size(), icon)) return Nothing<HICON>(ERROR_INVALID_DATA);
    const int member = LookupIconIdFromDirectoryEx(group.Data(), icon, width, height, flags);
    // Member 0 is a member; a lookup the system could not make gives 0 too,
    // with its reason.
    if (member < 0 || member > 0xFFFF || (member == 0 && SystemShortage(GetLastError())))
        return MadeOrInvalid<HICON>(nullptr);

    // A member the group names but the file lacks is a group that fails.
    ResourceCopy image;
    if (!CopyResource(headers, TypeKey(icon ? RT_ICON : RT_CURSOR), NumberKey(static_cast<uint16_t>(member)), image)) {
        if (!SystemShortage(GetLastError())) SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    return MakeIconImage(image, icon, width, height, flags);
}

// ---- Bitmaps, menus and strings --------------------------------------------

HBITMAP ReadBitmap(const ImageHeaders& headers, const DirectoryKey& name)
{
    ResourceCopy dib;
    if (!CopyResource(headers, TypeKey(RT_BITMAP), name, dib)) return nullptr;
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

HMENU ReadMenu(const ImageHeaders& headers, const DirectoryKey& name)
{
    ResourceCopy menu(ResourceCopy::VIEW_ALIGNED);
    if (!CopyResource(headers, TypeKey(RT_MENU), name, menu)) return nullptr;
    if (!CheckMenuTemplate(menu.Data(), menu.Size())) return Nothing<HMENU>(ERROR_INVALID_DATA);
    return MadeOrInvalid(LoadMenuIndirectA(menu.Data()));
}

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

// Entry `number` of the image's string table; with the thread's last
// error set when it gives 0.
int32_t ReadString(const ImageHeaders& headers, uint32_t number, char* destination, int32_t maximumLength,
                   int32_t& written)
{
    ResourceCopy block(ResourceCopy::SHADOW_READ);
    const DirectoryKey blockName = NumberKey(static_cast<uint16_t>(number / STRINGS_PER_BLOCK + 1));
    if (!CopyResource(headers, TypeKey(RT_STRING), blockName, block)) return 0;
    uint32_t textOffset = 0;
    uint32_t length = 0;
    if (!FindStringEntry(block.Data(), block.Size(), number % STRINGS_PER_BLOCK, textOffset, length))
        return Nothing<int32_t>(ERROR_INVALID_DATA);
    if (!length) return Nothing<int32_t>(ERROR_RESOURCE_NAME_NOT_FOUND);
    const auto* text = reinterpret_cast<LPCWSTR>(block.Data() + textOffset);
    const int32_t bytes = ConvertEntry(text, static_cast<int32_t>(length), destination, maximumLength);
    if (bytes < 0) return 0;
    destination[bytes] = '\0';
    written = bytes;
    return static_cast<int32_t>(length);
}

// One read of the file mapped at `module`: the image it keeps when it is
// held open, else one opened for this read alone. Gives the reason the
// open or `read` gave (through the thread's last error, on which the
// system calls on the way leave theirs), ERROR_SUCCESS when it gave
// something.
template <typename Read>
DWORD ReadImage(HMODULE module, DWORD fallback, Read read)
{
    FileImage* kept = KeptImageOf(module);
    FileImage once{};
    FileImage& image = kept ? *kept : once;
    DWORD reason = ERROR_SUCCESS;
    {
        ReadScope scope(image);
        reason = scope.Refusal();
        if (reason == ERROR_SUCCESS) reason = OpenFileImage(module, image);
        if (reason == ERROR_SUCCESS) {
            // Every reason from here on is this read's.
            SetLastError(ERROR_SUCCESS);
            reason = read(image.headers) ? ERROR_SUCCESS : LoadFailureReason(fallback);
        }
    }
    // An image cut short from outside is opened afresh by the next read.
    if (!kept || image.shadow.cut) CloseImage(image);
    return reason;
}

}  // namespace

LoadResult ReadFileResource(HMODULE module, ResourceKind kind, LPCSTR name, int32_t width, int32_t height)
{
    if ((kind == ICON_KIND || kind == CURSOR_KIND) && (width < 0 || height < 0))
        return {nullptr, ERROR_INVALID_PARAMETER};
    // A name as the kind's system loader takes it, or the reason it names
    // nothing (a conversion's refusal says its own).
    SetLastError(ERROR_SUCCESS);
    const NameLookup nameKey(name, kind == MENU_KIND ? NumberRule::Ansi : NumberRule::Unicode);
    if (nameKey.Error() != ERROR_SUCCESS) return {nullptr, nameKey.Error()};
    const DirectoryKey& key = nameKey.Key();
    void* handle = nullptr;
    const DWORD reason = ReadImage(module, ERROR_INVALID_DATA, [&](const ImageHeaders& headers) {
        switch (kind) {
        case MENU_KIND: handle = ReadMenu(headers, key); break;
        case BITMAP_KIND: handle = ReadBitmap(headers, key); break;
        case ICON_KIND:
        case CURSOR_KIND: handle = ReadIconOrCursor(headers, key, kind == ICON_KIND, width, height); break;
        case STRING_KIND:
        case RESOURCE_KIND_COUNT: SetLastError(ERROR_INVALID_PARAMETER); break;
        }
        return handle != nullptr;
    });
    return {handle, reason};
}

StringRead ReadFileString(HMODULE module, uint32_t number, char* destination, int32_t maximumLength)
{
    destination[0] = '\0';
    StringRead result = {0, 0, ERROR_SUCCESS};
    if (maximumLength < 0) result.reason = ERROR_INVALID_PARAMETER;
    else if (number > MAX_STRING_NUMBER) result.reason = ERROR_RESOURCE_NAME_NOT_FOUND;
    if (result.reason) return result;
    result.reason = ReadImage(module, ERROR_RESOURCE_NAME_NOT_FOUND, [&](const ImageHeaders& headers) {
        result.length = ReadString(headers, number, destination, maximumLength, result.written);
        return result.length != 0;
    });
    if (result.reason) {
        destination[0] = '\0';
        result.written = 0;
        result.length = 0;
    }
    return result;
}

// ---- Walks of the image --------------------------------------------------

bool WalkFileImage(HMODULE module, FileImageWalk walk, void* context)
{
    const DWORD reason = ReadImage(module, ERROR_INVALID_DATA, [&](const ImageHeaders& headers) {
        walk(context, headers);
        return Intact(headers);
    });
    SetLastError(reason);
    return reason == ERROR_SUCCESS;
}

}  // namespace vantrel
