#include "runtime/work_area.h"

#include <windows.h>
#include <string.h>

#include "runtime/heaps.h"

namespace vantrel {

char* StringWorkArea;
char* WorkCursor;
const char EMPTY_TEXT[] = "";

// The value being formatted; its address is the argument list of wvsprintfA.
static LONG NumberCell;

// Copies at most the room left before the last byte; returns the NUL written.
// The text may lie in the work area itself, at or above the destination.
static char* CopyTextBounded(char* destination, const char* text)
{
    const size_t room = static_cast<size_t>(WorkAreaLastByte() - destination);
    size_t length = static_cast<size_t>(TextLength(text));
    if (length > room) length = room;
    memmove(destination, text, length);
    destination[length] = '\0';
    return destination + length;
}

void WorkAreaInit()
{
    if (WorkCursor) return;
    StringWorkArea = static_cast<char*>(HeapAlloc(MainHeap, HEAP_ZERO_MEMORY, WORK_AREA_SIZE));
    WorkCursor = StringWorkArea;
}

int32_t WorkRoom()
{
    return InWorkArea(WorkCursor) ? static_cast<int32_t>(WorkAreaLastByte() - WorkCursor) : 0;
}

void WorkAppendText(const char* text)
{
    if (!InWorkArea(WorkCursor)) return;
    if (!text) {
        // Up to a 32-bit zero at the cursor, so the text there reads as empty.
        for (int i = 0; i < 4 && WorkCursor + i <= WorkAreaLastByte(); ++i) WorkCursor[i] = '\0';
        return;
    }
    WorkCursor = CopyTextBounded(WorkCursor, text);
}

char* WorkAppendNumber(int32_t value, char* destination)
{
    if (!InWorkArea(destination)) return destination;
    char digits[16];
    NumberCell = value;
    wvsprintfA(digits, "%ld", reinterpret_cast<va_list>(&NumberCell));
    WorkCursor = CopyTextBounded(destination, digits);
    return destination;
}

char* WorkAppendSpaces(int32_t count, char* destination)
{
    if (!InWorkArea(destination)) return destination;
    const int32_t room = static_cast<int32_t>(WorkAreaLastByte() - destination);
    const int32_t blanks = count < 0 ? 0 : (count > room ? room : count);
    memset(destination, ' ', static_cast<size_t>(blanks));
    destination[blanks] = '\0';
    WorkCursor = destination + blanks;
    return destination;
}

void WorkSealText()
{
    if (InWorkArea(WorkCursor) && WorkCursor < WorkAreaLastByte()) ++WorkCursor;
}

void StringAssignFromWork(StringVariable* variable, const char* start)
{
    char* block = nullptr;
    if (InWorkArea(start) && start <= WorkCursor) {
        const SIZE_T size = static_cast<SIZE_T>(WorkCursor - start) + 1;
        // The new block first: a refusal costs the new text, never the old.
        block = MainHeap ? static_cast<char*>(HeapAlloc(MainHeap, 0, size)) : nullptr;
        // The room goes back whether or not the text could be kept.
        WorkCursor = const_cast<char*>(start);
        if (!block) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return;
        }
        // The text runs up to the cursor; a NUL inside it still ends it there.
        memcpy(block, start, size - 1);
        block[size - 1] = '\0';
    }
    // No text of the work area (a null start among them) is the empty text.
    StringFree(*variable);
    *variable = block;
}

int32_t StringNewCopy(StringVariable* variable, const char* text)
{
    if (!text) return 0;
    const SIZE_T length = static_cast<SIZE_T>(TextLength(text));
    auto* block = MainHeap ? static_cast<char*>(HeapAlloc(MainHeap, 0, length + 2)) : nullptr;
    if (!block) {
        // The variable keeps what it held.
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    memcpy(block, text, length + 1);
    *variable = block;
    return static_cast<int32_t>(length + 1);
}

void StringFree(const char* value)
{
    // Every block of a variable is the main heap's: without one there is
    // none to free.
    if (value && MainHeap) HeapFree(MainHeap, 0, const_cast<char*>(value));
}

int32_t TextLength(const char* text)
{
    return text ? static_cast<int32_t>(strlen(text)) : 0;
}

int32_t TextEqual(const char* first, const char* second)
{
    if (!first) first = EMPTY_TEXT;
    if (!second) second = EMPTY_TEXT;
    for (;; ++first, ++second) {
        if (*first != *second) return 0;
        if (!*first) return 1;
    }
}

int32_t TextStartsWith(const char* text, const char* prefix)
{
    if (!text) text = EMPTY_TEXT;
    if (!prefix) prefix = EMPTY_TEXT;
    for (; *prefix; ++text, ++prefix)
        if (*text != *prefix) return 0;
    return 1;
}

}  // namespace vantrel
