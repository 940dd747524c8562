// What every loader of the library shares: choosing the module a call
// reads from, its report when there is none, and giving an external file
// back. Internal to the library.
#pragma once

#include <windows.h>
#include <stdint.h>

namespace vantrel {

// Resource numbers that fit an integer resource identifier. Larger ones
// (and, for strings, negative ones) are never handed to Windows, which
// would take them for a pointer to a name.
constexpr int32_t MAX_RESOURCE_NUMBER = 0xFFFF;
// A counted system string holds at most 32,766 characters and its NUL, and
// the system turns resource names and box texts into such strings.
constexpr int32_t SYSTEM_STRING_MAX_LENGTH = 32766;
// Longer names are never handed to Windows, which may take them for no name
// at all: LoadMenuA under Wine then loads resource 0.
constexpr int32_t MAX_RESOURCE_NAME_LENGTH = SYSTEM_STRING_MAX_LENGTH;

constexpr UINT LIBRARY_REPORT_FLAGS = MB_ICONERROR;
// The longest text of a report. MessageBoxA with a longer text shows an
// empty box under Wine, and may crash the process when the box is closed.
constexpr int32_t MAX_REPORT_LENGTH = SYSTEM_STRING_MAX_LENGTH;

// True when the caller's file name argument names a file (it is neither
// empty nor null). Decided from the argument, not from the call's copy of
// it: a copy that could not be made must not turn the call into one on
// the program's own module.
inline bool NamesFile(const char* fileName)
{
    return fileName && *fileName;
}
// The program's own module once the system gave it, null before: it stays
// the same while the process runs, and asking for it again on every call
// was a good part of a string load. The library's set-up forgets it.
extern HMODULE KnownOwnModule;
void ForgetOwnModule();

// The program's own module for a call that names no file, else the file
// (the call's copy of the name) opened into the loaders' slot; null when
// there is none. With the report flag set, a missing module is reported
// here. OpenLoaderModule asks the system in any case.
HMODULE OpenLoaderModule(bool namesFile, const char* fileCopy, int32_t reportFlag);
inline HMODULE ChooseLoaderModule(bool namesFile, const char* fileCopy, int32_t reportFlag)
{
    return !namesFile && KnownOwnModule ? KnownOwnModule : OpenLoaderModule(namesFile, fileCopy, reportFlag);
}
// Closes the loaders' slot after a call that named a file, whatever the
// slot held.
void ReleaseLoaderModule(bool namesFile);

// The four kinds of handle-giving loader.
enum LoaderKindId { MENU_RESOURCE, ICON_RESOURCE, BITMAP_RESOURCE, CURSOR_RESOURCE, LOADER_KIND_COUNT };
// Loads one resource of a module by number (MAKEINTRESOURCE) or name.
using ResourceLoad = void* (*)(HMODULE, LPCSTR);
// The full form of every handle-giving loader; loadFromFile is used for a
// named file (null only where the file name is the empty text).
void* LoadResourceOfKind(LoaderKindId kind, ResourceLoad loadFromFile, int32_t number, const char* name,
                         int32_t reportFlag, const char* fileName);

// The full form of the string loader, likewise.
using FileStringLoad = int32_t (*)(HMODULE, uint32_t, char*, int32_t);
char* LoadStringEntry(char* destination, int32_t number, int32_t maximumLength, int32_t reportFlag,
                      const char* fileName, FileStringLoad loadFromFile);

// The "Info" report of a resource that did not load: prefix, then the name
// (cut to keep the report within MAX_REPORT_LENGTH) or, when the name is
// null, the number in decimal, then the suffix; built in the work area as a
// temporary text. The work cursor is back where it was.
void ReportMissingResource(const char* prefix, const char* name, int32_t number, const char* suffix);

}  // namespace vantrel
