// The second process of the box tests (tests/runtime/box_helper.cpp): a
// window of another process, and a box of its own on request; what it
// understands and shows, and the test side that starts it.
#pragma once

#include <windows.h>

#include "tests/support/processes.h"

constexpr char BOX_HELPER_PROGRAM[] = "box_helper.exe";
constexpr char BOX_HELPER_CLASS[] = "VantrelBoxHelper";
constexpr UINT BOX_HELPER_SHOW_BOX = WM_APP + 1;  // wParam: the box's flags
constexpr char BOX_HELPER_CAPTION[] = "Helfer";
// "Helfer-Text\r\nZeile zwei: Grüße"
constexpr char BOX_HELPER_TEXT[] = "Helfer-Text\r\nZeile zwei: Gr\xFC\xDF" "e";
constexpr DWORD BOX_HELPER_START_MS = 5000;

class BoxHelperProcess : public ProgramProcess {
public:
    BoxHelperProcess() : ProgramProcess(BOX_HELPER_PROGRAM, BOX_HELPER_CLASS, BOX_HELPER_START_MS) {}
};
