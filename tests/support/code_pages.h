// What the program's German texts look like under the active code page,
// for tests that run under several Wine locales (ctest sets LC_ALL per
// test) and in programs that ask for UTF-8 through their manifest.
#pragma once

#include <windows.h>

#include <string>

#include <gtest/gtest.h>

// The code page the test program must be running under: 65001 when its
// manifest asks for UTF-8, else the one of the locale in LC_ALL (1252 when
// none is set). 0 for a locale the tests do not know.
UINT ExpectedCodePage();
// The code page of the locale in LC_ALL alone: that of a program of the
// build that has no manifest, started from this one.
UINT LocaleCodePage();
// "LC_ALL=ru_RU.UTF-8: code page 1251", for messages.
std::string DescribeLocale();
// Whether the active code page is the expected one, the first check of a
// test under a locale; the failure says what the locale gave.
::testing::AssertionResult LocaleTook();

// A German text as the system shows it after the program has handed it
// over in the active code page: exact under 1252 and UTF-8; under 1251 and
// 932 each letter the code page lacks as the fit measured under Wine (ä as
// a, Ö as O; ß as s under 932, as ? under 1251).
std::wstring AsShownUnder(UINT codePage, const std::wstring& german);

// Texts between UTF-16 and the active code page, as a caller of the ANSI
// calls holds them. Ansi gives "" for a text the code page cannot hold
// exactly.
std::wstring Wide(const std::string& ansi);
std::string Ansi(const std::wstring& text);
// True when every character survives the way to the active code page and
// back.
bool CodePageHolds(const std::wstring& text);
