// The program's and the library's own texts are written in Windows-1252,
// but the ANSI calls read a text in the active code page. Each layer gives
// its fixed texts their form in that code page at its start-up: on code
// page 1252 the texts themselves, elsewhere copies converted through UTF-16
// into a table of the layer's own, a letter the code page lacks taking the
// system's best fit (ä as a), never a letter of another script. Texts that
// callers pass in are theirs, already in the active code page, and are
// never converted.
#pragma once

#include <windows.h>
#include <stdint.h>

namespace vantrel {

constexpr UINT WINDOWS_1252 = 1252;
// The longest fixed text, in characters.
constexpr int32_t MAX_FIXED_TEXT_LENGTH = 255;
// The most bytes a Windows-1252 character takes in an active code page:
// three in UTF-8 (the euro sign), two in a double-byte code page.
constexpr int32_t MAX_CONVERTED_CHARACTER_BYTES = 3;

constexpr int32_t FixedTextLength(const char* text)
{
    int32_t length = 0;
    while (text && text[length]) ++length;
    return length;
}

// The most room the converted forms of these texts take, NULs included.
constexpr int32_t ConvertedTextsRoom(const char* const* texts, int32_t count)
{
    int32_t room = 0;
    for (int32_t i = 0; i < count; ++i) room += MAX_CONVERTED_CHARACTER_BYTES * FixedTextLength(texts[i]) + 1;
    return room;
}

constexpr bool FixedTextsFit(const char* const* texts, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        if (FixedTextLength(texts[i]) > MAX_FIXED_TEXT_LENGTH) return false;
    return true;
}

// A layer's fixed texts: as written, and their converted forms, which lie
// in the table's own room.
struct FixedTextTable {
    const char* const* written;  // Windows-1252; an entry may be null
    const char** converted;      // null where the written text is the one
    int32_t count;
    char* room;  // ConvertedTextsRoom(written, count) bytes
    int32_t roomSize;
};

// Fills the converted forms, at start-up. On code page 1252 nothing is
// copied. A null text stays null; one whose form does not fit the room
// becomes the empty text. Converting again gives the same forms.
void ConvertFixedTexts(const FixedTextTable& table);
// The text the system is to read.
const char* FixedText(const FixedTextTable& table, int32_t index);

// The length of the longest start of `text`, at most `limit` bytes, that
// ends on a whole character of the active code page (the text is longer
// than `limit`). A cut text then never ends in the lead byte of a
// double-byte character or inside a UTF-8 sequence, which would swallow
// what is joined to it.
int32_t WholeCharactersWithin(const char* text, int32_t limit);

}  // namespace vantrel
