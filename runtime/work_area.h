// The string work area: one fixed block in which every computed text is
// built, through one moving write position, the work cursor. Texts that
// must outlive their expression are kept in string variables.
//
// Text-returning operations take the caller's current work cursor as their
// first argument (the destination), leave the result there with the cursor
// on its NUL, and return the destination; the caller keeps the text with
//     StringAssignFromWork(&variable, SomeTextOperation(WorkCursor, ...));
// which also gives the room back.
//
// Temporary argument texts (a text needed for one call only):
//     char* saved = WorkCursor;  char* text = WorkCursor;
//     WorkAppendText(...); WorkAppendNumber(n, WorkCursor); ...
//     WorkSealText();            // later arguments cannot overwrite it
//     Call(text);
//     WorkCursor = saved;
//
// The area never writes past its end: a text that does not fit is cut at
// the block's last byte, which always stays a NUL.
#pragma once

#include <stdint.h>

constexpr int32_t WORK_AREA_SIZE = 64000;

// A string variable: null (the empty text) or a main-heap block it owns.
using StringVariable = char*;

extern char* StringWorkArea;  // the block; null until WorkAreaInit
extern char* WorkCursor;      // on the NUL of the text built last
extern const char EMPTY_TEXT[];

void WorkAreaInit();
void WorkAppendText(const char* text);
char* WorkAppendNumber(int32_t value, char* destination);
char* WorkAppendSpaces(int32_t count, char* destination);
void WorkSealText();

void StringAssignFromWork(StringVariable* variable, const char* start);
int32_t StringNewCopy(StringVariable* variable, const char* text);
void StringFree(const char* value);
// Texts as read by every operation: a null pointer is the empty text.
int32_t TextLength(const char* text);
int32_t TextEqual(const char* first, const char* second);
int32_t TextStartsWith(const char* text, const char* prefix);

// Characters that can still be appended at the cursor before the text
// would be cut (the last byte of the area is kept for the NUL).
int32_t WorkRoom();
