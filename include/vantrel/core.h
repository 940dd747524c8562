// The runtime core a program sees: the instance handle, object ids, the
// string work area with string variables, and the modal message box.
//
// Everything here belongs to the thread that set the runtime up
// (vantrel::ReslibStartup or vantrel::RuntimeStartup); no other thread may
// call in.
//
// Texts are NUL-terminated single-byte strings in the active code page; a
// null pointer reads as the empty text. Text-returning operations take the
// caller's current work cursor as their first argument (the destination),
// leave the result there with the cursor on its NUL, and return the
// destination; the caller keeps the text with
//     vantrel::StringAssignFromWork(&variable, SomeTextOperation(vantrel::WorkCursor, ...));
// which also gives the room back. A string variable owns its text until
// vantrel::StringFree.
#pragma once

#include <windows.h>
#include <stdint.h>

namespace vantrel {

// The module windows and window classes are registered under. Start-up sets
// it to the program's own module when the caller has not set it first.
extern HINSTANCE ProgramInstance;

// The main heap: texts, string variables and the runtime's tables live in
// it. vantrel::ReslibShutdown destroys it (and sets it to null); after
// vantrel::RuntimeShutdown the caller destroys it, last of all, and sets it
// to null. Null outside the library's pair and after its refused start-up:
// the string variables then make no heap call.
extern HANDLE MainHeap;

// An id is as wide as an address: a number from 0 up, or, for an object
// created with ID_AUTO, the address of its record.
using ObjectId = intptr_t;
constexpr ObjectId ID_AUTO = -1;

// The work area: one fixed block in which every computed text is built,
// through one moving write position, the work cursor. A text that does not
// fit is cut at the block's last byte, which always stays a NUL.
constexpr int32_t WORK_AREA_SIZE = 64000;

// A string variable: null (the empty text) or a main-heap block it owns.
using StringVariable = char*;

extern char* StringWorkArea;  // the block; null before start-up and after shutdown
extern char* WorkCursor;      // on the NUL of the text built last; null as the block is
extern const char EMPTY_TEXT[];

void WorkAppendText(const char* text);
char* WorkAppendNumber(int32_t value, char* destination);
char* WorkAppendSpaces(int32_t count, char* destination);
// Seals the text built last, so that later texts cannot overwrite it.
void WorkSealText();
// Characters that can still be appended at the cursor before the text
// would be cut (the last byte of the area is kept for the NUL).
int32_t WorkRoom();

// Takes the text from `start` to the cursor into the variable (freeing
// the text it held) and gives the room back: the cursor goes to `start`.
// A start that is no text of the work area (null among them) assigns the
// empty text. Without memory for the new text the variable keeps its old
// one, the cursor still goes back, and the last error is
// ERROR_NOT_ENOUGH_MEMORY.
void StringAssignFromWork(StringVariable* variable, const char* start);
// A new copy of a non-null text (length + 1 is returned); without memory
// 0, the variable as it was and ERROR_NOT_ENOUGH_MEMORY.
int32_t StringNewCopy(StringVariable* variable, const char* text);
void StringFree(const char* value);

int32_t TextLength(const char* text);
int32_t TextEqual(const char* first, const char* second);
int32_t TextStartsWith(const char* text, const char* prefix);

// A standard message box, modal towards every visible top-level window of
// the calling thread, with an owner that is never another process's.
int MessageBoxModal(const char* caption, const char* text, UINT flags);

}  // namespace vantrel
