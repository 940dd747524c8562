// Fixed texts in the active code page: the conversion of a table of
// Windows-1252 texts and the cut of a caller's text on a whole character.
// The program runs under each test locale and once with the UTF-8 manifest,
// so that every branch meets the code page it is for.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/code_page.h"
#include "tests/support/code_pages.h"
#include "tests/support/window_facts.h"

using namespace vantrel;

namespace {

class CodePageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        codePage = GetACP();
        ASSERT_TRUE(LocaleTook());
    }
    UINT codePage = 0;
};

// A room with guard bytes behind the part the table may use.
constexpr int32_t GUARD_BYTES = 16;
constexpr char GUARD = '\x5A';

struct Room {
    explicit Room(int32_t size) : bytes(static_cast<size_t>(size + GUARD_BYTES), GUARD), size(size) {}
    bool GuardIntact() const
    {
        for (int32_t i = size; i < size + GUARD_BYTES; ++i)
            if (bytes[static_cast<size_t>(i)] != GUARD) return false;
        return true;
    }
    bool Holds(const char* text) const { return text >= bytes.data() && text < bytes.data() + size; }
    std::vector<char> bytes;
    int32_t size;
};

// Written in Windows-1252, and the text a user is to read.
struct FixedCase {
    const char* written;
    const wchar_t* german;
};
const FixedCase FIXED_CASES[] = {
    {"W\xE4hle einen Men\xFC" "punkt aus !", L"W\u00E4hle einen Men\u00FCpunkt aus !"},
    {"M\xF6glicherweise", L"M\u00F6glicherweise"},
    {"\xC4rger \xD6l \xDC" "ber Stra\xDF" "e", L"\u00C4rger \u00D6l \u00DCber Stra\u00DFe"},
    {"Info", L"Info"},
    {"", L""},
    {nullptr, nullptr},
    {"VuvuVar\rInfo\n", L"VuvuVar\rInfo\n"},
};
constexpr int32_t FIXED_COUNT = sizeof(FIXED_CASES) / sizeof(FIXED_CASES[0]);

std::vector<const char*> WrittenOf(const FixedCase* cases, int32_t count)
{
    std::vector<const char*> written;
    for (int32_t i = 0; i < count; ++i) written.push_back(cases[i].written);
    return written;
}

// FIXED_CASES as a table of fixed texts, with the room its texts ask for.
struct FixedCaseTable {
    FixedCaseTable() = default;
    FixedCaseTable(const FixedCaseTable&) = delete;
    FixedCaseTable& operator=(const FixedCaseTable&) = delete;

    std::vector<const char*> written = WrittenOf(FIXED_CASES, FIXED_COUNT);
    std::vector<const char*> converted = std::vector<const char*>(FIXED_COUNT, nullptr);
    Room room{ConvertedTextsRoom(written.data(), FIXED_COUNT)};
    const FixedTextTable table = {written.data(), converted.data(), FIXED_COUNT, room.bytes.data(), room.size};
};

TEST_F(CodePageTest, EveryTextReadsAsItsGermanTextWithTheBestFitOfTheCodePage)
{
    FixedCaseTable cases;
    const FixedTextTable& table = cases.table;
    ConvertFixedTexts(table);

    for (int32_t i = 0; i < FIXED_COUNT; ++i) {
        const FixedCase& c = FIXED_CASES[i];
        SCOPED_TRACE("text " + std::to_string(i) + " under code page " + std::to_string(codePage));
        const char* text = FixedText(table, i);
        if (!c.written) {
            EXPECT_EQ(text, nullptr) << "a null text stays null";
            continue;
        }
        if (codePage == WINDOWS_1252) {
            EXPECT_EQ(text, c.written) << "on 1252 the written text itself, not a copy";
            EXPECT_EQ(cases.converted[static_cast<size_t>(i)], nullptr);
            continue;
        }
        ASSERT_TRUE(cases.room.Holds(text)) << "the converted form lies in the table's room";
        const std::wstring expected = AsShownUnder(codePage, c.german);
        EXPECT_EQ(Wide(text), expected) << "read \"" << PrintableWide(Wide(text)) << "\", bytes \""
                                        << PrintableBytes(text) << "\", expected \"" << PrintableWide(expected)
                                        << "\"";
    }
    EXPECT_TRUE(cases.room.GuardIntact()) << "a byte past the room was written";
}

// The room is sized from the conversion's answer, never from the written
// length: in UTF-8 every umlaut takes two bytes. A room too small for a text
// gives the empty text, never a cut letter or a byte past the room.
TEST_F(CodePageTest, ATextWhoseFormDoesNotFitTheRoomBecomesTheEmptyText)
{
    // "Menü", then "äöüäöü", longer than the first in every code page.
    const char* written[] = {"Men\xFC", "\xE4\xF6\xFC\xE4\xF6\xFC"};
    const int32_t firstBytes = codePage == CP_UTF8 ? 6 : 5;  // with its NUL
    const int32_t secondBytes = codePage == CP_UTF8 ? 13 : 7;
    const struct {
        int32_t roomSize;
        bool firstFits;
        bool secondFits;
    } cases[] = {
        {firstBytes + secondBytes, true, true},
        {firstBytes + secondBytes - 1, true, false},
        {firstBytes - 1, false, false},
        {0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("room of " + std::to_string(c.roomSize) + " bytes under code page " + std::to_string(codePage));
        const char* converted[2] = {nullptr, nullptr};
        Room room(c.roomSize);
        const FixedTextTable table = {written, converted, 2, room.bytes.data(), room.size};
        ConvertFixedTexts(table);
        EXPECT_TRUE(room.GuardIntact()) << "a byte past the room was written";
        if (codePage == WINDOWS_1252) {
            EXPECT_EQ(FixedText(table, 0), written[0]);
            EXPECT_EQ(FixedText(table, 1), written[1]);
            continue;
        }
        const std::wstring shown[2] = {AsShownUnder(codePage, L"Men\u00FC"),
                                       AsShownUnder(codePage, L"\u00E4\u00F6\u00FC\u00E4\u00F6\u00FC")};
        const bool fits[2] = {c.firstFits, c.secondFits};
        for (int i = 0; i < 2; ++i) {
            const std::wstring read = Wide(FixedText(table, i));
            EXPECT_EQ(read, fits[i] ? shown[i] : L"") << "text " << i << " reads \"" << PrintableWide(read) << "\"";
        }
    }
}

TEST_F(CodePageTest, ConvertingAgainGivesTheSameForms)
{
    FixedCaseTable cases;
    const FixedTextTable& table = cases.table;
    ConvertFixedTexts(table);
    const std::vector<const char*> first = cases.converted;
    const std::vector<char> firstBytes = cases.room.bytes;
    ConvertFixedTexts(table);
    EXPECT_EQ(cases.converted, first);
    EXPECT_EQ(cases.room.bytes, firstBytes);
}

// A caller's text of letters that take one, two or three bytes in the active
// code page, cut at every length: the cut keeps whole characters only, and
// no fewer than it must.
TEST_F(CodePageTest, ACutKeepsWholeCharactersOnly)
{
    // Letters in the scripts the code pages hold: Latin-1, Cyrillic, Japanese.
    const wchar_t* const candidates[] = {L"x\u00E4\u00DFy", L"\u0416\u0436x\u0416", L"\u65E5\u672Cx\u8A9E"};
    int tried = 0;
    for (const wchar_t* candidate : candidates) {
        const std::wstring letters = candidate;
        if (!CodePageHolds(letters)) continue;
        ++tried;
        // An odd start, so that a cut meets every byte of a character.
        const std::string text = "a" + Ansi(letters) + Ansi(letters) + "b";
        for (int32_t limit = 0; limit < static_cast<int32_t>(text.size()); ++limit) {
            const int32_t kept = WholeCharactersWithin(text.c_str(), limit);
            const std::string start = text.substr(0, static_cast<size_t>(kept));
            const std::wstring read = Wide(start);
            SCOPED_TRACE("\"" + PrintableWide(Wide(text)) + "\" cut at " + std::to_string(limit) + ": kept " +
                         std::to_string(kept) + " bytes, \"" + PrintableWide(read) + "\"");
            ASSERT_LE(kept, limit);
            // A whole-character start reads back to the same bytes, and the
            // next character would not have fitted.
            ASSERT_EQ(Ansi(read), start) << "the cut splits a character";
            const std::wstring longer = Wide(text).substr(0, read.size() + 1);
            ASSERT_GT(static_cast<int32_t>(Ansi(longer).size()), limit) << "a whole character more would fit";
        }
    }
    EXPECT_GT(tried, 0) << "no letters that code page " << codePage << " holds";
}

}  // namespace
