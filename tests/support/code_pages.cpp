/*
 * Works out which ANSI code page the process ought to run under and converts texts through the
 * active one. The manifest decides first and LC_ALL only without it; LocaleTook then compares that
 * expectation with GetACP. Nothing is cached, so each call reads the environment and the manifest
 * again. Wide and Ansi follow the code page really active, whatever was expected, while
 * AsShownUnder works from a fixed table for the code page it is given.
 */
#include "tests/support/code_pages.h"

#include <cstdlib>
#include <vector>

namespace {

struct LocaleRow {
    const char* language;  // the start of LC_ALL
    UINT codePage;
};
const LocaleRow LOCALE_CODE_PAGES[] = {
    {"C", 1252}, {"POSIX", 1252}, {"en_US", 1252}, {"de_DE", 1252}, {"ru_RU", 1251}, {"ja_JP", 932},
};

std::string LocaleName()
{
    const char* name = std::getenv("LC_ALL");
    return name ? name : "";
}

struct Fit {
    wchar_t letter;
    wchar_t under1251;
    wchar_t under932;
};
// Measured under Wine 8: WideCharToMultiByte with the system's best fit.
const Fit BEST_FITS[] = {
    {L'\u00E4', L'a', L'a'}, {L'\u00F6', L'o', L'o'}, {L'\u00FC', L'u', L'u'}, {L'\u00DF', L'?', L's'},
    {L'\u00C4', L'A', L'A'}, {L'\u00D6', L'O', L'O'}, {L'\u00DC', L'U', L'U'},
};

// Whether this program's manifest asks for UTF-8 as its active code page.
bool ManifestAsksForUtf8()
{
    // A null module means the program's own executable, whose manifest has the resource id 1.
    HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));  // RT_MANIFEST
    if (!found) return false;
    const char* bytes = static_cast<const char*>(LockResource(LoadResource(nullptr, found)));
    // Resource bytes carry no terminating zero, so the length comes from SizeofResource.
    const std::string manifest(bytes ? bytes : "", bytes ? SizeofResource(nullptr, found) : 0);
    // A plain text search: only this exact spelling, directly before the closing tag, counts.
    return manifest.find("UTF-8</activeCodePage>") != std::string::npos;
}

}  // namespace

UINT ExpectedCodePage()
{
    return ManifestAsksForUtf8() ? CP_UTF8 : LocaleCodePage();
}

UINT LocaleCodePage()
{
    const std::string name = LocaleName();
    if (name.empty()) return 1252;
    for (const LocaleRow& locale : LOCALE_CODE_PAGES) {
        const std::string language = locale.language;
        // The language must match whole, up to the end or a dot: "de_DE.UTF-8" matches "de_DE" and
        // gives 1252, while "de_DE@euro" matches no row.
        if (name.compare(0, language.size(), language) == 0 &&
            (name.size() == language.size() || name[language.size()] == '.'))
            return locale.codePage;
    }
    // No active code page is 0, so LocaleTook fails for such a locale.
    return 0;
}

std::string DescribeLocale()
{
    const std::string name = LocaleName();
    return "LC_ALL=" + (name.empty() ? std::string("(unset)") : name) + ": code page " +
           std::to_string(GetACP()) + ", expected " + std::to_string(ExpectedCodePage());
}

::testing::AssertionResult LocaleTook()
{
    if (GetACP() == ExpectedCodePage()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the locale did not take: " << DescribeLocale();
}

std::wstring AsShownUnder(UINT codePage, const std::wstring& german)
{
    if (codePage != 1251 && codePage != 932) return german;
    std::wstring shown = german;
    // "Größe" becomes "Gro?e" under 1251 and "Grose" under 932. The replacements are ASCII and no
    // row looks for those, so a letter changes only once.
    for (wchar_t& c : shown)
        for (const Fit& fit : BEST_FITS)
            if (c == fit.letter) c = codePage == 1251 ? fit.under1251 : fit.under932;
    return shown;
}

std::wstring Wide(const std::string& ansi)
{
    // The first call only measures. The length is passed explicitly, so no terminator is counted,
    // and an empty text gives length 0.
    const int length = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
    std::wstring text(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), text.data(), length);
    return text;
}

std::string Ansi(const std::wstring& text)
{
    // UTF-8 takes neither flag nor default character, and holds every text.
    const bool utf8 = GetACP() == CP_UTF8;
    // Without this flag ä would quietly become a under 1251; with it the default character is used
    // and `defaulted` is set.
    const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL defaulted = FALSE;
    const int length = WideCharToMultiByte(CP_ACP, flags, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, utf8 ? nullptr : &defaulted);
    std::string ansi(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, flags, text.data(), static_cast<int>(text.size()), ansi.data(), length, nullptr,
                        utf8 ? nullptr : &defaulted);
    return defaulted ? std::string() : ansi;
}

bool CodePageHolds(const std::wstring& text)
{
    const std::string ansi = Ansi(text);
    // Ansi also answers "" for a text it cannot convert, so an empty text counts as not held.
    return !ansi.empty() && Wide(ansi) == text;
}
