// The resource access library: menus, icons, bitmaps, cursors and
// string-table entries from the program's own module or from an executable
// file the caller names, by number or by name, with German failure reports.
//
// A program that only loads resources sets everything up with one pair:
//     if (!vantrel::ReslibStartup()) return GetLastError();  // nothing was set up
//     ... library calls ...
//     vantrel::ReslibShutdown();
// (A program with windows and controls uses vantrel::RuntimeStartup and
// vantrel::RuntimeShutdown of <vantrel/vantrel.h> instead.)
//
// Threads: the library and the runtime belong to the thread that set them
// up, from its start-up to its shutdown. A loader called from any other
// thread (or outside that span) loads nothing, shows no box and gives 0 or
// the empty text, with the last error ERROR_INVALID_THREAD_ID. Nothing else
// of the library or the runtime may be called from another thread.
//
// Numbers of 0 and up select a resource by number (system numbers come
// from the system), negative numbers select it by name. An empty or null
// file name means the program's own module. With a non-zero report flag a
// failure is shown in a message box (a long name cut and broken into
// lines, so that the box fits the screen). Handles belong to the caller,
// but for the shared icons and cursors named below, above the loaders.
//
// Every loader sets the thread's last error (GetLastError): 0 when it
// loaded, else the reason, the same whether or not a box was shown. This
// is the library's one table of reasons (the README points here):
//     ERROR_FILE_NOT_FOUND (2)           the named file does not exist
//     ERROR_PATH_NOT_FOUND (3)           the named file's folder does not exist
//     ERROR_BAD_EXE_FORMAT (193)         the file is no executable image (not
//                                        a PE file, empty, cut short)
//     (other reasons of opening the file, as the system gives them, for
//     example ERROR_ACCESS_DENIED for a folder)
//     ERROR_RESOURCE_TYPE_NOT_FOUND (1813)  the module has no resource of the
//                                        kind (no menus, no string table)
//     ERROR_RESOURCE_DATA_NOT_FOUND (1812)  the module has no resources at
//                                        all, or a named file's resource
//                                        directory cannot be read
//     ERROR_RESOURCE_NAME_NOT_FOUND (1814)  no such number or name (for
//                                        strings: no such entry, or an empty one)
//     ERROR_RESOURCE_LANG_NOT_FOUND (1815)  the resource is there in no language
//     ERROR_INVALID_DATA (13)            the resource fails the library's checks
//                                        (named files) or the system's (the own
//                                        module), or a named file was cut short
//                                        from outside while it was read
//     ERROR_INVALID_PARAMETER (87)       a number above 65535 (for strings, or
//                                        below 0), a name longer than 32,766
//                                        characters, a maximum length below 0,
//                                        a size outside 0..MAX_IMAGE_SIDE; for
//                                        the text-returning operations a
//                                        destination outside the work area (the
//                                        empty text, the work area and its
//                                        cursor left as they were); for
//                                        LoadStringToBuffer a null buffer or a
//                                        size below 1
//     ERROR_NOT_ENOUGH_MEMORY (8)        no memory for the call's copies, or the
//                                        system had none for a call it was asked
//                                        to make
//     ERROR_OUTOFMEMORY (14), ERROR_NOT_ENOUGH_QUOTA (1816),
//     ERROR_NO_SYSTEM_RESOURCES (1450) and the system's other shortages: as the
//                                        system gave them, never told as a
//                                        missing or damaged resource
//     (a refusal of the system's for another reason, for example of a text
//     conversion: its own reason)
//     ERROR_INVALID_THREAD_ID (1444)     called from another thread
//
// Names and file names are the caller's texts, in the active code page
// (UTF-8 in a program whose manifest asks for it). The library's own texts,
// German, reach the system in that code page once LibraryStartup has run.
//
// Text results come back through the work area:
//     vantrel::StringVariable text = nullptr;
//     vantrel::StringAssignFromWork(&text, vantrel::LoadStringResource(vantrel::WorkCursor, 1, 100, 0));
//     ...
//     vantrel::StringFree(text);
#pragma once

#include <windows.h>
#include <stdint.h>

#include "vantrel/core.h"
#include "vantrel/resource_file.h"
#include "vantrel/version.h"

namespace vantrel {

// Every loader call that names a file opens it into this slot of the module
// table and closes the slot again before it returns.
constexpr ObjectId LOADER_MODULE_SLOT = 1;

// Icons and cursors of the own module and of the system are shared, as
// LoadIconA and LoadCursorA give them: the system keeps them. Those of a
// named file are the caller's, to destroy with DestroyIcon and
// DestroyCursor.
HMENU LoadMenuResource(int32_t number, const char* name, int32_t reportFlag, const char* fileName);
HMENU LoadMenuResource(int32_t number, const char* name, int32_t reportFlag);
HICON LoadIconResource(int32_t number, const char* name, int32_t reportFlag, const char* fileName);
HICON LoadIconResource(int32_t number, const char* name, int32_t reportFlag);
HBITMAP LoadBitmapResource(int32_t number, const char* name, int32_t reportFlag, const char* fileName);
HBITMAP LoadBitmapResource(int32_t number, const char* name, int32_t reportFlag);
HCURSOR LoadCursorResource(int32_t number, const char* name, int32_t reportFlag, const char* fileName);
HCURSOR LoadCursorResource(int32_t number, const char* name, int32_t reportFlag);

// Icons and cursors at a size: the image of the group that suits
// width x height best, made at that size. A side of 0 is the system's size
// of that side (SM_CXICON, SM_CYICON or the cursor's). The image is the
// caller's own whatever it came from (the own module, a named file or the
// system's numbers): destroy it with DestroyIcon or DestroyCursor.
constexpr int32_t MAX_IMAGE_SIDE = 1024;
HICON LoadIconResource(int32_t number, const char* name, int32_t reportFlag, const char* fileName, int32_t width,
                       int32_t height);
HCURSOR LoadCursorResource(int32_t number, const char* name, int32_t reportFlag, const char* fileName,
                           int32_t width, int32_t height);

// Text-returning: the destination is the caller's current work cursor.
// A maximum length of 0 stands for 255.
char* LoadStringResource(char* destination, int32_t number, int32_t maximumLength,
                         int32_t reportFlag, const char* fileName);
char* LoadStringResource(char* destination, int32_t number, int32_t maximumLength,
                         int32_t reportFlag);

// A string-table entry into the caller's own buffer, as LoadStringA fills
// one: at most bufferSize - 1 bytes of the entry, cut on a whole character
// of the active code page, and a NUL. Gives the characters written (up to
// the text's first NUL); 0 with the empty text in the buffer when nothing
// was loaded, for a missing entry too: the last error tells. Touches
// neither the work area nor the work cursor.
//     char text[64];
//     int32_t length = vantrel::LoadStringToBuffer(2, text, sizeof text, 0);
int32_t LoadStringToBuffer(int32_t number, char* buffer, int32_t bufferSize, int32_t reportFlag,
                           const char* fileName);
int32_t LoadStringToBuffer(int32_t number, char* buffer, int32_t bufferSize, int32_t reportFlag);

// The library's own pair: ProgramInstance (when the caller has not set
// it, as a DLL sets its own), both heaps, the module table, the library and
// the work area; and the end of all of them, so that the caller destroys
// nothing by hand. The thread that calls ReslibStartup is the one the
// library belongs to.
// ReslibStartup gives 1 when all is set up (last error 0); 0 when the
// system refused a step, with its reason as the last error
// (ERROR_NOT_ENOUGH_MEMORY for a heap or a block) and nothing of it left,
// so the call may simply be made again. Called again while set up, it
// changes nothing and says so, as CreateMutexA does for a mutex that
// exists: 1 with ERROR_ALREADY_INITIALIZED on the thread that set it up; 0
// on another thread (ERROR_INVALID_THREAD_ID) or while vantrel::RuntimeStartup's
// pair is up (ERROR_ALREADY_INITIALIZED).
// ReslibShutdown ends only what ReslibStartup set up, on that thread: a
// second call, a call without a start-up or from another thread does
// nothing. After it the pair may be used again.
int32_t ReslibStartup();
void ReslibShutdown();

// The library's part of a start-up and a shutdown (the pairs call them).
int32_t LibraryStartup();
int32_t LibraryShutdown();
char* LibraryVersionShort(char* destination);
char* LibraryVersionLong(char* destination);
int32_t ShowLibraryInfo();

}  // namespace vantrel
