#include "runtime/code_page.h"

#include "vantrel/core.h"

namespace vantrel {

void ConvertFixedTexts(const FixedTextTable& table)
{
    if (GetACP() == WINDOWS_1252) return;
    char* next = table.room;
    for (int32_t i = 0; i < table.count; ++i) {
        if (!table.written[i]) continue;
        // The sizes come from the conversions: a converted text may be
        // longer than its written form (an umlaut is two bytes in UTF-8).
        // No room left is no size at all: 0 would ask for the size instead.
        WCHAR wide[MAX_FIXED_TEXT_LENGTH + 1];
        const int room = static_cast<int>(table.room + table.roomSize - next);
        int bytes = 0;
        if (room > 0 && MultiByteToWideChar(WINDOWS_1252, 0, table.written[i], -1, wide, MAX_FIXED_TEXT_LENGTH + 1))
            bytes = WideCharToMultiByte(CP_ACP, 0, wide, -1, next, room, nullptr, nullptr);
        table.converted[i] = bytes ? next : EMPTY_TEXT;
        next += bytes;
    }
}

const char* FixedText(const FixedTextTable& table, int32_t index)
{
    return table.converted[index] ? table.converted[index] : table.written[index];
}

int32_t WholeCharactersWithin(const char* text, int32_t limit)
{
    // Only a double-byte code page has lead bytes.
    int32_t length = 0;
    for (int32_t next; length < limit && (next = length + (IsDBCSLeadByte(static_cast<BYTE>(text[length])) ? 2 : 1)) <= limit;)
        length = next;
    // In UTF-8, back to the first byte of the sequence the cut falls into.
    if (GetACP() == CP_UTF8)
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
    return length;
}

}  // namespace vantrel
