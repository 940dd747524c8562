#include "reslib/loader_module.h"

#include "vantrel/reslib.h"
#include "reslib/library_texts.h"
#include "runtime/code_page.h"
#include "reslib/loader_reports.h"
#include "runtime/module_table.h"

namespace vantrel {

HMODULE KnownOwnModule;

void ForgetOwnModule()
{
    KnownOwnModule = nullptr;
}

ModuleChoice AskOwnModule(int32_t reportFlag)
{
    KnownOwnModule = GetModuleHandleA(nullptr);
    if (!KnownOwnModule) ReportMissingModule(false, reportFlag);
    return {KnownOwnModule, KnownOwnModule ? ERROR_SUCCESS : static_cast<DWORD>(ERROR_MOD_NOT_FOUND)};
}

void ReportMissingModule(bool namedFile, int32_t reportFlag)
{
    if (reportFlag)
        MessageBoxModal(LibraryText(CAPTION_MISSING_MODULE),
                        LibraryText(namedFile ? EXTERNAL_MODULE_MISSING : OWN_MODULE_MISSING), LIBRARY_REPORT_FLAGS);
}

DWORD LoadFailureReason(DWORD fallback)
{
    const DWORD reason = GetLastError();
    return reason ? reason : fallback;
}

namespace {

// A table and a loop: the program's size counts.
constexpr uint16_t SHORTAGES[] = {
    ERROR_NOT_ENOUGH_MEMORY, ERROR_OUTOFMEMORY, ERROR_NO_MORE_USER_HANDLES, ERROR_NO_SYSTEM_RESOURCES,
    ERROR_NONPAGED_SYSTEM_RESOURCES, ERROR_PAGED_SYSTEM_RESOURCES, ERROR_WORKING_SET_QUOTA, ERROR_PAGEFILE_QUOTA,
    ERROR_COMMITMENT_LIMIT, ERROR_NOT_ENOUGH_QUOTA,
};

}  // namespace

bool SystemShortage(DWORD reason)
{
    for (uint16_t shortage : SHORTAGES)
        if (reason == shortage) return true;
    return false;
}

DWORD ShortageOr(DWORD fallback)
{
    const DWORD reason = GetLastError();
    return SystemShortage(reason) ? reason : fallback;
}

DWORD MissingResourceReason(HMODULE module, LPCSTR type, LPCSTR name, DWORD whenFound)
{
    SetLastError(ERROR_SUCCESS);
    return FindResourceA(module, name, type) ? whenFound : LoadFailureReason(ERROR_RESOURCE_NAME_NOT_FOUND);
}

namespace {

// Bytes of a caller's name a report shows at most, and the most on one of
// its lines: the box breaks its text at blanks alone and grows as wide as
// its longest word, so that a long word would make it wider than any
// screen. Twenty lines of at most 24 bytes, each byte at most about 11
// pixels wide in the box's font (a "W"; a character of two or three bytes
// is no wider than two "W"s), keep the box within a screen of 640 x 480.
constexpr int32_t REPORT_NAME_BYTES = 480;
constexpr int32_t REPORT_LINE_BYTES = 24;
constexpr int32_t CONVERTED_TEXT_BYTES = MAX_CONVERTED_CHARACTER_BYTES * MAX_FIXED_TEXT_LENGTH + 1;
constexpr int32_t REPORT_NUMBER_BYTES = 12;  // "-2147483648" and its NUL
// A line break at most after every byte of the name.
constexpr int32_t REPORT_TEXT_ROOM =
    2 * CONVERTED_TEXT_BYTES + 2 * REPORT_NAME_BYTES + REPORT_NUMBER_BYTES;

// Appends `length` bytes of `text`; the room is the caller's to know.
char* Append(char* at, const char* text, int32_t length)
{
    CopyMemory(at, text, static_cast<SIZE_T>(length));
    return at + length;
}

char* Append(char* at, const char* text)
{
    return Append(at, text, TextLength(text));
}

// The name, cut to REPORT_NAME_BYTES on a whole character, with a line
// break after every REPORT_LINE_BYTES bytes without a blank, on a whole
// character.
char* AppendName(char* at, const char* name)
{
    int32_t left = TextLength(name);
    if (left > REPORT_NAME_BYTES) left = WholeCharactersWithin(name, REPORT_NAME_BYTES);
    while (left > REPORT_LINE_BYTES) {
        int32_t line = 0;
        while (line < REPORT_LINE_BYTES && name[line] != ' ') ++line;
        if (line < REPORT_LINE_BYTES) {
            // The word and its blank, where the box may break the line.
            at = Append(at, name, ++line);
        } else {
            line = WholeCharactersWithin(name, REPORT_LINE_BYTES);
            at = Append(at, name, line);
            *at++ = '\n';
        }
        name += line;
        left -= line;
    }
    return Append(at, name, left);
}

}  // namespace

// The reasons a report tells as a resource the module does not have: the
// lookups' own, a resource or argument that names nothing, and a call
// that left no reason (the plain loaders of the own module often do).
static bool SaysMissing(DWORD reason)
{
    switch (reason) {
    case ERROR_SUCCESS:
    case ERROR_RESOURCE_DATA_NOT_FOUND:
    case ERROR_RESOURCE_TYPE_NOT_FOUND:
    case ERROR_RESOURCE_NAME_NOT_FOUND:
    case ERROR_RESOURCE_LANG_NOT_FOUND:
    case ERROR_INVALID_DATA:
    case ERROR_INVALID_PARAMETER:
    case ERROR_FILE_NOT_FOUND:
    case ERROR_MOD_NOT_FOUND:
        return true;
    default:
        return false;
    }
}

void ReportFailedResource(ResourceKind kind, const char* name, int32_t number, DWORD reason)
{
    const ResourceKindRow& row = RESOURCE_KINDS[kind];
    // A shortage, or another refusal of the system, is told as what it is,
    // never as a missing resource.
    const LibraryTextId suffix = SystemShortage(reason)   ? SHORTAGE_REPORT_SUFFIX
                                 : SaysMissing(reason) ? row.reportSuffix
                                                        : REFUSED_REPORT_SUFFIX;
    char text[REPORT_TEXT_ROOM];
    char* at = Append(text, LibraryText(row.reportPrefix));
    if (name) {
        at = AppendName(at, name);
    } else {
        LONG cell = number;
        at += wvsprintfA(at, "%ld", reinterpret_cast<va_list>(&cell));
    }
    at = Append(at, LibraryText(suffix));
    *at = '\0';
    MessageBoxModal(LibraryText(CAPTION_MISSING_RESOURCE), text, LIBRARY_REPORT_FLAGS);
}

}  // namespace vantrel
