// What every loader of the library shares: choosing the module a call
// reads from, its report when there is none, giving an external file back,
// and the reason a call leaves as the thread's last error. Internal to the
// library.
#pragma once

#include <windows.h>
#include <stdint.h>

#include "reslib/library_texts.h"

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

// A call's reason is taken where its step fails, before any report box,
// and set as the thread's last error once, as the call returns:
// ERROR_SUCCESS when it loaded.
//
// True when the caller's file name argument names a file (it is neither
// empty nor null). Decided from the argument, not from the call's copy of
// it: a copy that could not be made must not turn the call into one on
// the program's own module.
inline bool NamesFile(const char* fileName)
{
    return fileName && *fileName;
}
// Opens a named file (the call's copy of its name) into the loaders' slot;
// null when it does not open, with the reason in `reason`. Only the forms
// that take a file name reach it, through their reader, so that a program
// that loads from itself alone does not carry it.
HMODULE OpenLoaderFile(const char* fileCopy, DWORD& reason);
using FileOpen = HMODULE (*)(const char* fileCopy, DWORD& reason);
// The program's own module once the system gave it, null before: it stays
// the same while the process runs, and asking for it again on every call
// was a good part of a string load. The library's set-up forgets it.
extern HMODULE KnownOwnModule;
void ForgetOwnModule();
// The program's own module for a call that names no file (openFile null),
// else the file opened with openFile; null when there is none, with the
// reason in `reason`. With the report flag set, a missing module is
// reported here. AskLoaderModule asks the system for the own module in any
// case.
HMODULE AskLoaderModule(FileOpen openFile, const char* fileCopy, int32_t reportFlag, DWORD& reason);
inline HMODULE ChooseLoaderModule(FileOpen openFile, const char* fileCopy, int32_t reportFlag, DWORD& reason)
{
    return !openFile && KnownOwnModule ? KnownOwnModule : AskLoaderModule(openFile, fileCopy, reportFlag, reason);
}
// Closes the loaders' slot after a call that named a file, whatever the
// slot held.
void ReleaseLoaderModule(bool namesFile);
// The reason a Windows call or reader left when it gave nothing (the
// thread's last error, cleared before the call), else `fallback`.
DWORD LoadFailureReason(DWORD fallback);
// True for the reasons the system gives when it is short of memory, of a
// quota, of its resources or of window handles: the call may succeed later, and nothing is wrong
// with what it was asked for. Such a reason is never told as a missing or
// damaged resource.
bool SystemShortage(DWORD reason);
// The thread's last error when it is a shortage, else `fallback`.
DWORD ShortageOr(DWORD fallback);
// Why a module gave no resource: what FindResourceA finds missing (the
// type, the name or the language), else `whenFound`, for one that is there
// but was not made. The system's loaders do not say it alike: Wine's
// LoadIconA tells a missing number as a missing type.
// (A shortage the call gave comes back as `whenFound`, or, when the lookup
// is refused too, as the lookup's own reason.)
DWORD MissingResourceReason(HMODULE module, LPCSTR type, LPCSTR name, DWORD whenFound);

// The four kinds of handle-giving loader.
enum LoaderKindId { MENU_RESOURCE, ICON_RESOURCE, BITMAP_RESOURCE, CURSOR_RESOURCE, LOADER_KIND_COUNT };
// Loads one resource of a module by number (MAKEINTRESOURCE) or name, an
// icon or cursor at a size (0 for the system's); with a null module one of
// the system's. Gives null with the thread's last error set to the reason,
// or left as it was when the call has none to give.
using ResourceLoad = void* (*)(HMODULE module, LPCSTR name, int32_t width, int32_t height);
// How a form that takes a file name reads a named file.
struct FileReader {
    FileOpen open;
    ResourceLoad load;
};
// How a form of a loader loads: from the own module and the system, from
// a file the caller names, and at which size. A call names a file when its
// form has a reader of files and the file name is not empty: the short
// forms, which take no file name, have no reader either.
struct LoadRoute {
    ResourceLoad own;        // null: the kind's plain Windows call (LoadIconA ...)
    const FileReader* file;  // null for the short forms
    int32_t width;           // icons and cursors; 0: the system's size
    int32_t height;
};
// The full form of every handle-giving loader.
void* LoadResourceOfKind(LoaderKindId kind, const LoadRoute& route, int32_t number, const char* name,
                         int32_t reportFlag, const char* fileName);

// The full forms of the string loaders, likewise: openFile and fileLoad
// are null for the short forms. The reader of a file's entries is
// LoadFileString's shape (file_resources.h).
using FileStringLoad = int32_t (*)(HMODULE, uint32_t, char*, int32_t, int32_t*);
char* LoadStringEntry(char* destination, int32_t number, int32_t maximumLength, int32_t reportFlag,
                      const char* fileName, FileOpen openFile, FileStringLoad fileLoad);
int32_t LoadStringToBufferEntry(int32_t number, char* buffer, int32_t bufferSize, int32_t reportFlag,
                                const char* fileName, FileOpen openFile, FileStringLoad fileLoad);

// The "Info" report of a resource that did not load, for the reason the
// call gives: prefix, then the name or, when the name is null, the number
// in decimal, then the suffix that says why (`missingSuffix`, or the one
// of a shortage). A long name is cut on a whole character and broken
// into lines, so that the box is no wider than the
// work area of the screen it shows on. Built in a buffer of its own: the
// work area and the work cursor stay as they are.
void ReportFailedResource(LibraryTextId prefix, const char* name, int32_t number, LibraryTextId missingSuffix,
                          DWORD reason);

}  // namespace vantrel
