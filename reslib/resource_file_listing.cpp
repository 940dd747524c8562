// Listing what a module holds: an open file's directory walked by the
// library (resource_listing.h), the own module's through the system's
// EnumResource*A calls. Names reach the caller in the active code page.
#include "vantrel/resource_file.h"

#include "vantrel/reslib.h"
#include "reslib/file_resources.h"
#include "reslib/loader_module.h"
#include "reslib/resource_listing.h"
#include "runtime/runtime_thread.h"

namespace vantrel {

namespace {

// Names up to this length are converted on the stack.
constexpr uint32_t SHORT_NAME_LENGTH = 128;
// A pass over an open file's directory gathers entries up to this many
// bytes: room for any one entry, its name of up to 65535 characters too.
constexpr uint32_t GATHER_BUDGET = 0x40000;
constexpr uint32_t MAX_DIRECTORY_NAME_LENGTH = 0xFFFF;
constexpr uint32_t GATHERED_ALIGNMENT = 4;

// A block of the main heap, or the stack for short texts.
template <typename Char>
class TextRoom {
public:
    explicit TextRoom(uint32_t characters)
    {
        if (characters <= SHORT_NAME_LENGTH) {
            text_ = short_;
        } else {
            heap_ = static_cast<Char*>(HeapAlloc(MainHeap, 0, static_cast<SIZE_T>(characters) * sizeof(Char)));
            text_ = heap_;
        }
    }
    ~TextRoom()
    {
        if (heap_) HeapFree(MainHeap, 0, heap_);
    }
    TextRoom(const TextRoom&) = delete;
    TextRoom& operator=(const TextRoom&) = delete;
    Char* Text() const { return text_; }

private:
    Char short_[SHORT_NAME_LENGTH];
    Char* heap_ = nullptr;
    Char* text_ = nullptr;
};

// A type or name the caller gives as the loaders take it (a number of 0
// and up, else the name, "#123" as a number), in upper case as the system
// compares it.
class CallerKey {
public:
    CallerKey(int32_t number, const char* name) : room_(RoomFor(number, name))
    {
        if (number > MAX_RESOURCE_NUMBER) return;
        if (number >= 0) {
            key_ = NumberKey(static_cast<uint16_t>(number));
            error_ = ERROR_SUCCESS;
            return;
        }
        if (!name) name = EMPTY_TEXT;
        if (name[0] == '#') {
            uint16_t parsed = 0;
            if (ParseResourceNumber(name + 1, NumberRule::Ansi, parsed)) {
                key_ = NumberKey(parsed);
                error_ = ERROR_SUCCESS;
            } else {
                error_ = ERROR_RESOURCE_NAME_NOT_FOUND;
            }
            return;
        }
        const int length = MultiByteToWideChar(CP_ACP, 0, name, -1, nullptr, 0);
        if (length <= 0 || length - 1 > MAX_RESOURCE_NAME_LENGTH) return;
        WCHAR* text = room_.Text();
        if (!text) {
            error_ = ERROR_NOT_ENOUGH_MEMORY;
            return;
        }
        if (MultiByteToWideChar(CP_ACP, 0, name, -1, text, length) != length) return;
        CharUpperBuffW(text, static_cast<DWORD>(length - 1));
        key_ = TextKey(reinterpret_cast<const uint16_t*>(text), static_cast<uint32_t>(length - 1));
        error_ = ERROR_SUCCESS;
    }

    DWORD Error() const { return error_; }
    const DirectoryKey& Key() const { return key_; }

private:
    static uint32_t RoomFor(int32_t number, const char* name)
    {
        if (number >= 0 || !name || name[0] == '#') return 0;
        const int length = MultiByteToWideChar(CP_ACP, 0, name, -1, nullptr, 0);
        return length > 0 && length - 1 <= MAX_RESOURCE_NAME_LENGTH ? static_cast<uint32_t>(length) : 0;
    }

    TextRoom<WCHAR> room_;
    DirectoryKey key_ = {nullptr, 0, 0};
    DWORD error_ = ERROR_INVALID_PARAMETER;
};

DWORD LookupError(ResourceLookup lookup, DWORD whenEmpty)
{
    switch (lookup) {
    case ResourceLookup::Found: return whenEmpty;
    case ResourceLookup::TypeMissing: return ERROR_RESOURCE_TYPE_NOT_FOUND;
    case ResourceLookup::NameMissing: return ERROR_RESOURCE_NAME_NOT_FOUND;
    case ResourceLookup::LanguageMissing: return ERROR_RESOURCE_LANG_NOT_FOUND;
    case ResourceLookup::Malformed: return ERROR_INVALID_DATA;
    }
    return ERROR_INVALID_DATA;
}

struct Visitor {
    ResourceVisit visit;
    void* context;
    bool languages;
    bool stopped;
};

// One entry of the walk as the caller sees it: a name converted as the
// system's EnumResource*A calls convert it.
bool VisitListed(void* context, const ListedEntry& listed)
{
    auto& visitor = *static_cast<Visitor*>(context);
    ResourceEntry entry = {listed.number, nullptr, 0, 0};
    if (visitor.languages) {
        entry.language = listed.number;
        entry.size = listed.data.size;
    }
    if (!listed.text) {
        visitor.stopped = !visitor.visit(visitor.context, entry);
        return !visitor.stopped;
    }
    // Unaligned UTF-16 of the view, copied first: it is converted from an
    // aligned block.
    TextRoom<WCHAR> wide(listed.length + 1);
    const int bytes = static_cast<int>(listed.length) * 3 + 1;  // any code page's longest form, and the NUL
    TextRoom<char> narrow(static_cast<uint32_t>(bytes));
    if (!wide.Text() || !narrow.Text()) return true;  // no room: left out
    for (uint32_t i = 0; i < listed.length; ++i)
        wide.Text()[i] = static_cast<WCHAR>(listed.text[2 * i] | listed.text[2 * i + 1] << 8);
    const int written = listed.length ? WideCharToMultiByte(CP_ACP, 0, wide.Text(), static_cast<int>(listed.length),
                                                            narrow.Text(), bytes - 1, nullptr, nullptr)
                                      : 0;
    narrow.Text()[written > 0 ? written : 0] = '\0';
    entry.number = -1;
    entry.name = narrow.Text();
    visitor.stopped = !visitor.visit(visitor.context, entry);
    return !visitor.stopped;
}

int32_t Listed(ResourceLookup lookup, uint32_t count, DWORD whenEmpty)
{
    SetLastError(count ? ERROR_SUCCESS : LookupError(lookup, whenEmpty));
    return static_cast<int32_t>(count);
}

// ---- An open file, walked in the shadow of its view -----------------------

// The view is never read in place: a page of it that a process outside
// cut off faults when read. The directory is walked through the loaders'
// reader, which allows one walk at a time, and the caller's visit may load
// from the file: a pass gathers the entries into a block of the main heap
// while the reader walks, and they are visited once it is closed. A
// directory larger than one block takes further passes, each skipping what
// those before gave.
struct GatheredEntry {
    uint32_t length;  // UTF-16 characters of a name following the entry
    uint32_t size;
    uint16_t number;
    uint16_t named;
};
static_assert(sizeof(GatheredEntry) + MAX_DIRECTORY_NAME_LENGTH * 2 + GATHERED_ALIGNMENT <= GATHER_BUDGET,
              "a pass holds any one entry");

enum class Level { Types, Names, Languages };

struct Pass {
    Level level;
    const DirectoryKey* type;
    const DirectoryKey* name;
    uint32_t skip;  // entries the passes before gave
    uint8_t* block;
    uint32_t used;
    uint32_t seen;  // entries the walk offered
    bool full;      // ended at the budget: another pass follows
    ResourceLookup lookup;
};

uint32_t GatheredBytes(uint32_t length)
{
    const uint32_t bytes = static_cast<uint32_t>(sizeof(GatheredEntry)) + length * 2;
    return (bytes + GATHERED_ALIGNMENT - 1) & ~(GATHERED_ALIGNMENT - 1);
}

bool Gather(void* context, const ListedEntry& listed)
{
    auto& pass = *static_cast<Pass*>(context);
    if (pass.seen++ < pass.skip) return true;
    const uint32_t length = listed.text ? listed.length : 0;
    const uint32_t bytes = GatheredBytes(length);
    if (bytes > GATHER_BUDGET - pass.used) {
        pass.full = true;
        return false;
    }
    const GatheredEntry entry = {length, listed.data.size, listed.number, static_cast<uint16_t>(listed.text != nullptr)};
    CopyMemory(pass.block + pass.used, &entry, sizeof entry);
    if (length) CopyMemory(pass.block + pass.used + sizeof entry, listed.text, static_cast<SIZE_T>(length) * 2);
    pass.used += bytes;
    return true;
}

void WalkLevel(void* context, const ImageHeaders& headers)
{
    auto& pass = *static_cast<Pass*>(context);
    uint32_t count = 0;
    switch (pass.level) {
    case Level::Types: pass.lookup = ListTypes(headers, Gather, &pass, count); return;
    case Level::Names: pass.lookup = ListNames(headers, *pass.type, Gather, &pass, count); return;
    case Level::Languages: pass.lookup = ListLanguages(headers, *pass.type, *pass.name, Gather, &pass, count); return;
    }
}

class GatherBlock {
public:
    GatherBlock() : block_(static_cast<uint8_t*>(HeapAlloc(MainHeap, 0, GATHER_BUDGET))) {}
    ~GatherBlock()
    {
        if (block_) HeapFree(MainHeap, 0, block_);
    }
    GatherBlock(const GatherBlock&) = delete;
    GatherBlock& operator=(const GatherBlock&) = delete;
    uint8_t* Bytes() const { return block_; }

private:
    uint8_t* block_;
};

// One level of an open file's directory, visited in order. A pass the
// reader refuses after others were visited (the file cut short meanwhile)
// ends the listing with what was visited and the reason.
int32_t ListFileLevel(HMODULE module, Level level, const DirectoryKey* type, const DirectoryKey* name,
                      ResourceVisit visit, void* context, DWORD whenEmpty)
{
    GatherBlock block;
    if (!block.Bytes()) return Listed(ResourceLookup::Found, 0, ERROR_NOT_ENOUGH_MEMORY);
    Visitor visitor = {visit, context, level == Level::Languages, false};
    uint32_t visited = 0;
    for (uint32_t skip = 0;;) {
        Pass pass = {level, type, name, skip, block.Bytes(), 0, 0, false, ResourceLookup::Found};
        if (!WalkFileImage(module, WalkLevel, &pass)) {
            const DWORD reason = GetLastError();
            SetLastError(reason ? reason : ERROR_INVALID_DATA);
            return static_cast<int32_t>(visited);
        }
        if (pass.lookup != ResourceLookup::Found) return Listed(pass.lookup, visited, whenEmpty);
        for (uint32_t at = 0; at < pass.used;) {
            GatheredEntry gathered;
            CopyMemory(&gathered, pass.block + at, sizeof gathered);
            const ListedEntry listed = {gathered.named ? pass.block + at + sizeof gathered : nullptr, gathered.length,
                                        gathered.number, {0, gathered.size}};
            at += GatheredBytes(gathered.length);
            ++visited;
            if (!VisitListed(&visitor, listed)) return Listed(ResourceLookup::Found, visited, whenEmpty);
        }
        const uint32_t taken = pass.seen - skip - (pass.full ? 1 : 0);
        if (!pass.full || !taken) break;
        skip += taken;
    }
    return Listed(ResourceLookup::Found, visited, whenEmpty);
}

// ---- The own module, through the system ---------------------------------------

struct OwnVisitor {
    ResourceVisit visit;
    void* context;
    int32_t count;
};

ResourceEntry EntryOf(LPCSTR id)
{
    if (IS_INTRESOURCE(id)) return {static_cast<int32_t>(reinterpret_cast<uintptr_t>(id)), nullptr, 0, 0};
    return {-1, id, 0, 0};
}

BOOL CALLBACK OwnType(HMODULE, LPSTR type, LONG_PTR context)
{
    auto& visitor = *reinterpret_cast<OwnVisitor*>(context);
    ++visitor.count;
    return visitor.visit(visitor.context, EntryOf(type));
}

BOOL CALLBACK OwnName(HMODULE, LPCSTR, LPSTR name, LONG_PTR context)
{
    auto& visitor = *reinterpret_cast<OwnVisitor*>(context);
    ++visitor.count;
    return visitor.visit(visitor.context, EntryOf(name));
}

BOOL CALLBACK OwnLanguage(HMODULE module, LPCSTR type, LPCSTR name, WORD language, LONG_PTR context)
{
    auto& visitor = *reinterpret_cast<OwnVisitor*>(context);
    HRSRC found = FindResourceExA(module, type, name, language);
    ResourceEntry entry = {language, nullptr, language, found ? SizeofResource(module, found) : 0};
    ++visitor.count;
    return visitor.visit(visitor.context, entry);
}

// A type or name of the caller for the system: the number, or the name
// as it is ("#123" the system reads itself).
LPCSTR SystemId(int32_t number, const char* name)
{
    return number >= 0 ? MAKEINTRESOURCEA(number) : name ? name : EMPTY_TEXT;
}

int32_t OwnListed(OwnVisitor& visitor, DWORD whenEmpty)
{
    const DWORD error = GetLastError();
    SetLastError(visitor.count ? ERROR_SUCCESS : error ? error : whenEmpty);
    return visitor.count;
}

HMODULE OwnModule()
{
    return GetModuleHandleA(nullptr);
}

}  // namespace

int32_t ListResourceTypes(HMODULE module, ResourceVisit visit, void* context)
{
    if (!OnRuntimeThread()) return 0;
    if (!visit) return Listed(ResourceLookup::Found, 0, ERROR_INVALID_PARAMETER);
    if (!module) {
        OwnVisitor visitor = {visit, context, 0};
        SetLastError(ERROR_SUCCESS);
        EnumResourceTypesA(OwnModule(), OwnType, reinterpret_cast<LONG_PTR>(&visitor));
        return OwnListed(visitor, ERROR_RESOURCE_TYPE_NOT_FOUND);
    }
    return ListFileLevel(module, Level::Types, nullptr, nullptr, visit, context, ERROR_RESOURCE_TYPE_NOT_FOUND);
}

int32_t ListResourceNames(HMODULE module, int32_t typeNumber, const char* typeName, ResourceVisit visit,
                          void* context)
{
    if (!OnRuntimeThread()) return 0;
    if (!visit || typeNumber > MAX_RESOURCE_NUMBER) return Listed(ResourceLookup::Found, 0, ERROR_INVALID_PARAMETER);
    if (!module) {
        OwnVisitor visitor = {visit, context, 0};
        SetLastError(ERROR_SUCCESS);
        EnumResourceNamesA(OwnModule(), SystemId(typeNumber, typeName), OwnName, reinterpret_cast<LONG_PTR>(&visitor));
        return OwnListed(visitor, ERROR_RESOURCE_NAME_NOT_FOUND);
    }
    const CallerKey type(typeNumber, typeName);
    if (type.Error() != ERROR_SUCCESS) return Listed(ResourceLookup::Found, 0, type.Error());
    return ListFileLevel(module, Level::Names, &type.Key(), nullptr, visit, context, ERROR_RESOURCE_NAME_NOT_FOUND);
}

int32_t ListResourceLanguages(HMODULE module, int32_t typeNumber, const char* typeName, int32_t number,
                              const char* name, ResourceVisit visit, void* context)
{
    if (!OnRuntimeThread()) return 0;
    if (!visit || typeNumber > MAX_RESOURCE_NUMBER || number > MAX_RESOURCE_NUMBER)
        return Listed(ResourceLookup::Found, 0, ERROR_INVALID_PARAMETER);
    if (!module) {
        OwnVisitor visitor = {visit, context, 0};
        SetLastError(ERROR_SUCCESS);
        EnumResourceLanguagesA(OwnModule(), SystemId(typeNumber, typeName), SystemId(number, name), OwnLanguage,
                               reinterpret_cast<LONG_PTR>(&visitor));
        return OwnListed(visitor, ERROR_RESOURCE_LANG_NOT_FOUND);
    }
    const CallerKey type(typeNumber, typeName);
    if (type.Error() != ERROR_SUCCESS) return Listed(ResourceLookup::Found, 0, type.Error());
    const CallerKey key(number, name);
    if (key.Error() != ERROR_SUCCESS) return Listed(ResourceLookup::Found, 0, key.Error());
    return ListFileLevel(module, Level::Languages, &type.Key(), &key.Key(), visit, context,
                         ERROR_RESOURCE_LANG_NOT_FOUND);
}

}  // namespace vantrel
