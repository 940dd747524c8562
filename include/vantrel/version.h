// The library's version, for the preprocessor. Included by <vantrel/reslib.h>.
//
// "1.05" is major 1, minor 05: the minor is two digits, hundredths, so 1.05
// comes after 1.04 and before 1.10 (and 1.5 would be 1.50, a later
// version). VANTREL_VERSION_NUMBER is major * 100 + minor, for #if:
//     #if VANTREL_VERSION_NUMBER >= 105   // 1.05 or later
// VANTREL_VERSION is the text vantrel::LibraryVersionShort gives. This
// header is the one place the number is written: the build reads its
// project version (and so the package's) from here.
#pragma once

#define VANTREL_VERSION "1.05"
#define VANTREL_VERSION_MAJOR 1
#define VANTREL_VERSION_MINOR 5
#define VANTREL_VERSION_NUMBER (VANTREL_VERSION_MAJOR * 100 + VANTREL_VERSION_MINOR)
