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
#include "vantrel/core.h"

namespace vantrel {

void WorkAreaInit();

// The area's last byte, which always stays a NUL.
inline char* WorkAreaLastByte()
{
    return StringWorkArea + WORK_AREA_SIZE - 1;
}

// True when `at` lies inside the work area, from its first byte to its
// last: the one test of every operation that writes at a position it is
// given. Inline: the string loader asks it on every call.
inline bool InWorkArea(const char* at)
{
    return StringWorkArea && at >= StringWorkArea && at <= WorkAreaLastByte();
}

}  // namespace vantrel
