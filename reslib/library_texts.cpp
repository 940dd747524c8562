// The library's own texts in one table, in the order of LibraryTextId.
#include "reslib/library_texts.h"

#include "reslib/loader_reports.h"
#include "runtime/code_page.h"

namespace vantrel {

namespace {

alignas(1) constexpr char VERSION_LONG_TEXT[] = "Vantrel V1.05  17.11.2005";
// One constant, the long version and a line feed in front of the credit:
// "Vantrel-Ressourcenbibliothek: Menüs, Strings, Icons, Bitmaps und Cursor aus Programm und DLL"
alignas(1) constexpr char INFO_TEXT_WRITTEN[] =
    "Vantrel V1.05  17.11.2005\n"
    "Vantrel-Ressourcenbibliothek: Men\xFCs, Strings, Icons, Bitmaps und Cursor aus Programm und DLL";

// True when `text` begins with `prefix`, followed by `next`.
constexpr bool BeginsWith(const char* text, const char* prefix, char next)
{
    for (; *prefix; ++text, ++prefix)
        if (*text != *prefix) return false;
    return *text == next;
}
static_assert(BeginsWith(INFO_TEXT_WRITTEN, VERSION_LONG_TEXT, '\n'),
              "the info text begins with the long version and a line feed");

// In the order of LibraryTextId.
constexpr const char* WRITTEN[] = {
    REPORT_CAPTION_MISSING_RESOURCE,
    REPORT_CAPTION_MISSING_MODULE,
    REPORT_OWN_MODULE_MISSING,
    REPORT_EXTERNAL_MODULE_MISSING,
    "Das angegeben Menu >>",
    "Das angegeben Icon >>",
    "Das angegeben Bitmap >>",
    "Der angegebe Cursor >>",
    MISSING_RESOURCE_SUFFIX,
    MISSING_STRING_PREFIX,
    MISSING_STRING_SUFFIX,
    SHORTAGE_SUFFIX,
    REFUSED_SUFFIX,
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
