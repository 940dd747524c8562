// The library's own texts in one table, in the order of LibraryTextId.
#include "reslib/library_texts.h"

#include <string>

#include "runtime/code_page.h"

namespace vantrel {

namespace {

constexpr char VERSION_LONG_TEXT[] = "Vantrel V1.05  17.11.2005";
// One constant, the long version and a line feed in front of the credit:
// "Vantrel-Ressourcenbibliothek: Menüs, Strings, Icons, Bitmaps und Cursor aus Programm und DLL"
constexpr char INFO_TEXT_WRITTEN[] =
    "Vantrel V1.05  17.11.2005\n"
    "Vantrel-Ressourcenbibliothek: Men\xFCs, Strings, Icons, Bitmaps und Cursor aus Programm und DLL";

static_assert(std::char_traits<char>::compare(INFO_TEXT_WRITTEN, VERSION_LONG_TEXT, sizeof(VERSION_LONG_TEXT) - 1) ==
                      0 &&
                  INFO_TEXT_WRITTEN[sizeof(VERSION_LONG_TEXT) - 1] == '\n',
              "the info text begins with the long version and a line feed");

// In the order of LibraryTextId.
constexpr const char* WRITTEN[] = {
    "Info",
    "Fehler",
    "Interne-Handle konnte nicht ermittelt werden",
    // "...\rMöglicherweise handelt es sich nicht um eine 32Bit Datei."
    "Externe-Handle konnte nicht ermittelt werden\rM\xF6glicherweise handelt es sich nicht um eine 32Bit Datei.",
    "Das angegeben Menu >>",
    "Das angegeben Icon >>",
    "Das angegeben Bitmap >>",
    "Der angegebe Cursor >>",
    "<< existiert nicht!",
    "Der angegeben String >>",
    "<< ist leer oder existiert nicht!",
    "1.05",
    VERSION_LONG_TEXT,
    "Info",
    INFO_TEXT_WRITTEN,
};
static_assert(sizeof(WRITTEN) / sizeof(WRITTEN[0]) == LIBRARY_TEXT_COUNT, "one text per id");
static_assert(FixedTextsFit(WRITTEN, LIBRARY_TEXT_COUNT), "every text within what a table converts");

const char* Converted[LIBRARY_TEXT_COUNT];
char ConvertedRoom[ConvertedTextsRoom(WRITTEN, LIBRARY_TEXT_COUNT)];
constexpr FixedTextTable LIBRARY_TEXTS = {WRITTEN, Converted, LIBRARY_TEXT_COUNT, ConvertedRoom, sizeof ConvertedRoom};

}  // namespace

void ConvertLibraryTexts()
{
    ConvertFixedTexts(LIBRARY_TEXTS);
}

const char* LibraryText(LibraryTextId id)
{
    return FixedText(LIBRARY_TEXTS, id);
}

}  // namespace vantrel
