// The library's texts as a user reads them, whatever the active code page:
// every report, the info box and the version texts, read back from the
// boxes as UTF-16; a caller's name joined to them; and files whose path
// holds Cyrillic and Japanese letters, read through every loader. The
// program runs under each test locale and once with the UTF-8 manifest.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/reslib/reslib_test.h"
#include "tests/support/code_pages.h"
#include "tests/support/own_module_hook.h"

using namespace vantrel;

namespace {

const std::wstring MISSING_RESOURCE_SUFFIX_SHOWN = L"<< existiert nicht!";

// Words in the scripts the code pages hold; a test takes those the active
// code page holds exactly, so that a caller could have passed them.
const wchar_t* const WORDS[] = {
    L"Gr\u00F6\u00DFe",                          // German
    L"\u0420\u0435\u0441\u0443\u0440\u0441\u044B",  // Cyrillic
    L"\u8CC7\u6E90",                             // Japanese
};

std::wstring WordsTheCodePageHolds(const wchar_t* separator)
{
    std::wstring joined;
    for (const wchar_t* word : WORDS) {
        if (!CodePageHolds(word)) continue;
        if (!joined.empty()) joined += separator;
        joined += word;
    }
    return joined;
}

class LibraryTextsTest : public ReslibTest {
protected:
    void SetUp() override
    {
        codePage = GetACP();
        ASSERT_TRUE(LocaleTook());
        ReslibTest::SetUp();
    }
    void TearDown() override
    {
        OwnModuleHook::missing = false;
        ReslibTest::TearDown();
    }

    // What a user read in the one box shown since the last look: caption
    // and text, as UTF-16. The watch starts afresh for the next box.
    void ExpectOneBox(const std::wstring& caption, const std::wstring& text, const std::string& what)
    {
        const std::vector<BoxRecord> seen = TakeBoxes();
        const std::string described = DescribeBoxes();
        WatchBoxes(BoxWatchOptions{});
        ASSERT_EQ(seen.size(), 1u) << what << ": " << described;
        const std::wstring shownCaption = AsShownUnder(codePage, caption);
        const std::wstring shownText = AsShownUnder(codePage, text);
        EXPECT_EQ(seen[0].wideCaption, shownCaption)
            << what << ": caption \"" << PrintableWide(seen[0].wideCaption) << "\", expected \""
            << PrintableWide(shownCaption) << "\"";
        // The first difference, for texts too long to print whole.
        size_t at = 0;
        while (at < shownText.size() && at < seen[0].wideText.size() && shownText[at] == seen[0].wideText[at]) ++at;
        const size_t from = at > 40 ? at - 40 : 0;
        EXPECT_TRUE(seen[0].wideText == shownText)
            << what << ": the box reads \"" << PrintableWide(seen[0].wideText.substr(from, 100)) << "\" from character "
            << from << " (" << seen[0].wideText.size() << " characters), expected \""
            << PrintableWide(shownText.substr(from, 100)) << "\" (" << shownText.size() << ")";
    }

    UINT codePage = 0;
    OwnModuleHook ownModule_;  // taken away while a test says so
};

std::wstring WideOf(const char* ascii)
{
    return std::wstring(ascii, ascii + std::char_traits<char>::length(ascii));
}

// Every report and the info box, each shown once, with the library's texts
// in the active code page: every umlaut under 1252 and UTF-8, its best fit
// under the others, and never a letter of another script.
TEST_F(LibraryTextsTest, EveryReportAndTheInfoBoxShowTheirGermanTexts)
{
    const std::string missingFile = FixturePath("nicht_vorhanden.dll");
    struct Report {
        std::string what;
        std::function<void()> show;
        std::wstring caption;
        std::wstring text;
    };
    std::vector<Report> reports = {
        {"the own module missing",
         [] {
             OwnModuleHook::missing = true;
             LoadIconResource(1, EMPTY_TEXT, 1);
             OwnModuleHook::missing = false;
         },
         L"Fehler", L"Interne-Handle konnte nicht ermittelt werden"},
        {"a file that does not load",
         [&] { LoadBitmapResource(1, EMPTY_TEXT, 1, missingFile.c_str()); },
         L"Fehler",
         L"Externe-Handle konnte nicht ermittelt werden\rM\u00F6glicherweise handelt es sich nicht um eine 32Bit "
         L"Datei."},
        {"a missing string", [] { LoadStringResource(WorkCursor, 7777, 100, 1); },
         L"Info", L"Der angegeben String >>7777<< ist leer oder existiert nicht!"},
        {"the info box", [] { ShowLibraryInfo(); }, L"Info",
         L"Vantrel V1.05  17.11.2005\nVantrel-Ressourcenbibliothek: Men\u00FCs, Strings, Icons, Bitmaps und Cursor "
         L"aus Programm und DLL"},
    };
    for (const Loader& loader : HandleLoaders()) {
        const std::wstring prefix = WideOf(loader.reportPrefix);
        reports.push_back({std::string("a missing ") + loader.name + " by number",
                           [&loader] { loader.own(7777, EMPTY_TEXT, 1); }, L"Info",
                           prefix + L"7777" + MISSING_RESOURCE_SUFFIX_SHOWN});
        reports.push_back({std::string("a missing ") + loader.name + " by name",
                           [&loader] { loader.own(-1, "fehlt", 1); }, L"Info",
                           prefix + L"fehlt" + MISSING_RESOURCE_SUFFIX_SHOWN});
    }
    for (const Report& report : reports) {
        char* cursor = WorkCursor;
        report.show();
        WorkCursor = cursor;
        ExpectOneBox(report.caption, report.text, report.what);
    }
}

// A caller's name is the caller's, in the active code page, and is never
// converted: the report reads as one text, name and German text both right.
TEST_F(LibraryTextsTest, ACallersNameAndTheGermanTextReadAsOneText)
{
    for (const wchar_t* word : WORDS) {
        if (!CodePageHolds(word)) continue;
        const std::wstring name = std::wstring(word) + L" 7";
        for (const Loader& loader : HandleLoaders()) {
            EXPECT_EQ(loader.own(-1, Ansi(name).c_str(), 1), nullptr);
            ExpectOneBox(L"Info", WideOf(loader.reportPrefix) + name + MISSING_RESOURCE_SUFFIX_SHOWN,
                         std::string(loader.name) + " named \"" + PrintableWide(name) + "\"");
        }
    }
}

// A name too long for a box is cut on a whole character of the active code
// page and broken into lines, so that the box stays within the work area
// of its screen: the name keeps as many whole letters as fit its room of
// 480 bytes, and the suffix stays intact behind it. The letter is the
// widest the code page holds (two bytes in 932, three in UTF-8), after one
// ASCII letter so that the cuts meet every byte of it; and a name of 300
// "W"s, the widest Latin letter, in one word.
TEST_F(LibraryTextsTest, ALongNameIsCutOnAWholeCharacterAndTheBoxFitsTheScreen)
{
    constexpr int32_t REPORT_NAME_BYTES = 480;
    const wchar_t* const letters[] = {L"\u00E4", L"\u0416", L"\u65E5"};
    std::wstring letter = L"x";
    for (const wchar_t* candidate : letters)
        if (CodePageHolds(candidate) && Ansi(candidate).size() >= Ansi(letter).size()) letter = candidate;
    const size_t letterBytes = Ansi(letter).size();
    const std::wstring suffix = MISSING_RESOURCE_SUFFIX_SHOWN;
    std::wstring letters40k = L"x";
    letters40k.append(40000 / letterBytes, letter[0]);
    struct Name {
        std::wstring name;
        std::wstring kept;
    };
    const Name names[] = {
        {letters40k, L"x" + std::wstring((REPORT_NAME_BYTES - 1) / letterBytes, letter[0])},
        {std::wstring(300, L'W'), std::wstring(300, L'W')},
    };

    for (const Name& n : names) {
        for (const Loader& loader : HandleLoaders()) {
            const std::string what = std::string(loader.name) + ", a name of " + std::to_string(n.name.size()) +
                                     " \"" + PrintableWide(n.name.substr(1, 1)) + "\"";
            // Measured while the box is up, against the screen it shows on.
            RECT box{};
            RECT work{};
            BoxWatchOptions options;
            options.onBox = [&](const BoxRecord& record) {
                GetWindowRect(record.box, &box);
                MONITORINFO monitor{};
                monitor.cbSize = sizeof monitor;
                GetMonitorInfoW(MonitorFromWindow(record.box, MONITOR_DEFAULTTONEAREST), &monitor);
                work = monitor.rcWork;
            };
            WatchBoxes(options);
            EXPECT_EQ(loader.own(-1, Ansi(n.name).c_str(), 1), nullptr);
            const std::vector<BoxRecord> seen = TakeBoxes();
            ASSERT_EQ(seen.size(), 1u) << what << ": " << DescribeBoxes();
            EXPECT_LE(box.right - box.left, work.right - work.left)
                << what << ": a box " << box.right - box.left << " pixels wide on a work area of "
                << work.right - work.left;
            EXPECT_LE(box.bottom - box.top, work.bottom - work.top)
                << what << ": a box " << box.bottom - box.top << " pixels high on a work area of "
                << work.bottom - work.top;
            EXPECT_GE(box.left, work.left) << what;
            EXPECT_LE(box.right, work.right) << what;

            std::wstring shown = seen[0].wideText;
            shown.erase(std::remove(shown.begin(), shown.end(), L'\n'), shown.end());
            const std::wstring expected = WideOf(loader.reportPrefix) + n.kept + suffix;
            EXPECT_TRUE(shown == expected) << what << ": the box reads \"" << PrintableWide(shown.substr(0, 60))
                                           << "...\" (" << shown.size() << " characters without its breaks), expected "
                                           << expected.size();
        }
    }
    WatchBoxes(BoxWatchOptions{});
}

// Entries of a named file, the test program's own file here, come out
// byte for byte as LoadStringA gives them from the program, at every cut:
// never half a character, never a surrogate pair cut into a replacement
// character. Through both string loaders.
TEST_F(LibraryTextsTest, EntriesOfANamedFileAreCutAsLoadStringACutsThem)
{
    HMODULE own = GetModuleHandleA(nullptr);
    const std::string file = ProgramPath();
    ASSERT_FALSE(file.empty());
    const char* self = file.c_str();
    for (UINT number : {314u, 316u, 1u}) {
        for (int32_t maximum = 1; maximum <= 40; ++maximum) {
            std::vector<char> plain(static_cast<size_t>(maximum) + 1, 'P');
            const int plainLength = LoadStringA(own, number, plain.data(), maximum + 1);
            const std::string expected(plain.data(), static_cast<size_t>(plainLength));
            const std::string what = "entry " + std::to_string(number) + " at most " + std::to_string(maximum);

            char* start = WorkCursor;
            const std::string loaded = LoadStringResource(start, static_cast<int32_t>(number), maximum, 0, self);
            WorkCursor = start;
            EXPECT_EQ(PrintableBytes(loaded), PrintableBytes(expected)) << what;

            std::vector<char> buffer(static_cast<size_t>(maximum) + 1, 'B');
            const int32_t length = LoadStringToBuffer(static_cast<int32_t>(number), buffer.data(), maximum + 1, 0, self);
            EXPECT_EQ(PrintableBytes(std::string(buffer.data(), static_cast<size_t>(length))), PrintableBytes(expected))
                << what << ", into a buffer";
        }
    }
    // The case as it was met: under UTF-8, "abcd" and U+1F600 at most 7 is
    // "abcd" alone.
    if (codePage == CP_UTF8) {
        char* start = WorkCursor;
        EXPECT_EQ(PrintableBytes(LoadStringResource(start, 316, 7, 0, self)), PrintableBytes("abcd"));
        WorkCursor = start;
    }
}

TEST_F(LibraryTextsTest, VersionTextsAreTheSameInEveryCodePage)
{
    StringVariable shortText = nullptr;
    StringVariable longText = nullptr;
    StringAssignFromWork(&shortText, LibraryVersionShort(WorkCursor));
    StringAssignFromWork(&longText, LibraryVersionLong(WorkCursor));
    EXPECT_STREQ(shortText, "1.05");
    EXPECT_STREQ(longText, "Vantrel V1.05  17.11.2005");
    StringFree(shortText);
    StringFree(longText);
}

// A copy of a fixture file in a folder, and under a name, of the words the
// active code page holds; gone again at the end.
class FileInOtherScripts {
public:
    FileInOtherScripts()
    {
        const std::wstring words = WordsTheCodePageHolds(L" ");
        folder_ = Wide(PathBesideProgram("")) + L"Pfad " + words;
        file_ = folder_ + L"\\Datei " + words + L".dll";
        CreateDirectoryW(folder_.c_str(), nullptr);
        copied_ = CopyFileW(Wide(FixturePath("fixture_a.dll")).c_str(), file_.c_str(), FALSE) != 0;
    }
    ~FileInOtherScripts()
    {
        DeleteFileW(file_.c_str());
        RemoveDirectoryW(folder_.c_str());
    }
    FileInOtherScripts(const FileInOtherScripts&) = delete;
    FileInOtherScripts& operator=(const FileInOtherScripts&) = delete;

    bool Copied() const { return copied_; }
    const std::wstring& Path() const { return file_; }
    // The path as a caller of the ANSI calls holds it.
    std::string AnsiPath() const { return Ansi(file_); }

private:
    std::wstring folder_;
    std::wstring file_;
    bool copied_ = false;
};

// Every loader reads the file by number and by name, the string loader its
// entries (the file's "Grüße" shown as the code page can), and a missing
// resource named in those scripts is reported with its name and the German
// text both right.
TEST_F(LibraryTextsTest, EveryLoaderReadsAFileWhosePathHoldsOtherScripts)
{
    FileInOtherScripts file;
    ASSERT_TRUE(file.Copied()) << "cannot copy the fixture to \"" << PrintableWide(file.Path()) << "\"";
    const std::string path = file.AnsiPath();
    ASSERT_FALSE(path.empty()) << "the code page cannot hold \"" << PrintableWide(file.Path()) << "\"";

    const struct {
        LoadedKind kind;
        const char* name;  // of the file's resource by name
        COLORREF byNumber;
        COLORREF byName;
    } cases[] = {
        {LoadedKind::Menu, "BAUM", NO_PICTURE, NO_PICTURE},
        {LoadedKind::Icon, "PICTURE", COLOUR_A_NUMBER, COLOUR_A_NAME},
        {LoadedKind::Bitmap, "IMAGE", COLOUR_A_NUMBER, COLOUR_A_NAME},
        {LoadedKind::Cursor, "POINTER", COLOUR_A_NUMBER, COLOUR_A_NAME},
    };
    for (const auto& c : cases) {
        const Loader& loader = LoaderOf(c.kind);
        SCOPED_TRACE(std::string(loader.name) + " from \"" + PrintableWide(file.Path()) + "\"");
        void* byNumber = loader.full(1, EMPTY_TEXT, 1, path.c_str());
        void* byName = loader.full(-1, c.name, 1, path.c_str());
        EXPECT_NE(byNumber, nullptr);
        EXPECT_NE(byName, nullptr);
        if (c.kind == LoadedKind::Menu) {
            EXPECT_EQ(MenuItemText(static_cast<HMENU>(byName), 0), "Baum A");
        } else {
            EXPECT_EQ(PictureCentre(c.kind, byNumber), c.byNumber);
            EXPECT_EQ(PictureCentre(c.kind, byName), c.byName);
        }
        for (void* handle : {byNumber, byName}) {
            // Icons and cursors of a named file are the caller's.
            if (c.kind == LoadedKind::Icon && handle) DestroyIcon(static_cast<HICON>(handle));
            if (c.kind == LoadedKind::Cursor && handle) DestroyCursor(static_cast<HCURSOR>(handle));
            ReleaseHandle(c.kind, handle);
        }
        EXPECT_EQ(Slot1(), nullptr) << "the file is still open";
    }

    StringVariable one = nullptr;
    StringVariable two = nullptr;
    StringAssignFromWork(&one, LoadStringResource(WorkCursor, 1, 100, 1, path.c_str()));
    StringAssignFromWork(&two, LoadStringResource(WorkCursor, 2, 100, 1, path.c_str()));
    EXPECT_STREQ(one, "Datei A: Eintrag eins");
    const std::wstring greeting = AsShownUnder(codePage, L"Gr\u00FC\u00DFe\r\naus der Datei");
    EXPECT_EQ(Wide(two), greeting) << "string 2 reads \"" << PrintableWide(Wide(two)) << "\"";
    StringFree(one);
    StringFree(two);

    const std::wstring missing = L"Bild " + WordsTheCodePageHolds(L" ");
    EXPECT_EQ(LoadIconResource(-1, Ansi(missing).c_str(), 1, path.c_str()), nullptr);
    ExpectOneBox(L"Info", L"Das angegeben Icon >>" + missing + MISSING_RESOURCE_SUFFIX_SHOWN,
                 "an icon named \"" + PrintableWide(missing) + "\" that the file lacks");
}

}  // namespace
