// What every loader of the library shares: choosing the module a call
// reads from, its report when there is none, and giving an external file
// back. Internal to the library.
#pragma once

#include <windows.h>
#include <stdint.h>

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

// The program's own module for an empty or null file name, else the file
// opened into the loaders' slot; null when there is none. With the report
// flag set, a missing module is reported here.
HMODULE ChooseLoaderModule(const char* fileName, int32_t reportFlag);
// Closes the loaders' slot after a call that named a file, whatever the
// slot held.
void ReleaseLoaderModule(const char* fileName);

// The "Info" report of a resource that did not load: prefix, then the name
// (cut to keep the report within MAX_REPORT_LENGTH) or, when the name is
// null, the number in decimal, then the suffix; built in the work area as a
// temporary text. The work cursor is back where it was.
void ReportMissingResource(const char* prefix, const char* name, int32_t number, const char* suffix);
