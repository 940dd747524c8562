#include "tests/support/message_log.h"

#include <algorithm>
#include <cstdio>

void MessageLog::Record(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!filter_.empty() && std::find(filter_.begin(), filter_.end(), message) == filter_.end()) return;
    rows_.push_back({window, message, wParam, lParam});
}

std::string DescribeMessage(UINT message)
{
    struct Name {
        UINT message;
        const char* name;
    };
    static const Name names[] = {
        {WM_MOVE, "WM_MOVE"},           {WM_SIZE, "WM_SIZE"},
        {WM_ACTIVATE, "WM_ACTIVATE"},   {WM_SETFOCUS, "WM_SETFOCUS"},
        {WM_KILLFOCUS, "WM_KILLFOCUS"}, {WM_ENABLE, "WM_ENABLE"},
        {WM_PAINT, "WM_PAINT"},         {WM_CLOSE, "WM_CLOSE"},
        {WM_SETFONT, "WM_SETFONT"},     {WM_NOTIFY, "WM_NOTIFY"},
        {WM_NCDESTROY, "WM_NCDESTROY"}, {WM_DESTROY, "WM_DESTROY"},
        {WM_KEYDOWN, "WM_KEYDOWN"},     {WM_KEYUP, "WM_KEYUP"},
        {WM_CHAR, "WM_CHAR"},           {WM_COMMAND, "WM_COMMAND"},
        {WM_SYSCOMMAND, "WM_SYSCOMMAND"}, {WM_HSCROLL, "WM_HSCROLL"},
        {WM_VSCROLL, "WM_VSCROLL"},     {WM_MOUSEMOVE, "WM_MOUSEMOVE"},
        {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"}, {WM_LBUTTONUP, "WM_LBUTTONUP"},
        {WM_LBUTTONDBLCLK, "WM_LBUTTONDBLCLK"}, {WM_RBUTTONDOWN, "WM_RBUTTONDOWN"},
        {WM_RBUTTONUP, "WM_RBUTTONUP"}, {WM_RBUTTONDBLCLK, "WM_RBUTTONDBLCLK"},
        {WM_SIZING, "WM_SIZING"},       {WM_CAPTURECHANGED, "WM_CAPTURECHANGED"},
        {WM_ENTERSIZEMOVE, "WM_ENTERSIZEMOVE"}, {WM_EXITSIZEMOVE, "WM_EXITSIZEMOVE"},
        {WM_PRINT, "WM_PRINT"},         {WM_GETMINMAXINFO, "WM_GETMINMAXINFO"},
        {STM_SETICON, "STM_SETICON"},   {STM_GETICON, "STM_GETICON"},
        {STM_SETIMAGE, "STM_SETIMAGE"}, {STM_GETIMAGE, "STM_GETIMAGE"},
    };
    for (const Name& n : names)
        if (n.message == message) return n.name;
    char text[24];
    std::snprintf(text, sizeof text, "message %u", message);
    return text;
}

namespace {

std::string Row(UINT message, WPARAM wParam, LPARAM lParam)
{
    char text[96];
    std::snprintf(text, sizeof text, "%s wParam 0x%lx lParam 0x%lx", DescribeMessage(message).c_str(),
                  static_cast<unsigned long>(wParam), static_cast<unsigned long>(lParam));
    return text;
}

}  // namespace

std::string MessageLog::Compare(const std::vector<ExpectedMessage>& expected) const
{
    std::string difference;
    const size_t count = std::max(rows_.size(), expected.size());
    for (size_t i = 0; i < count && difference.empty(); ++i) {
        if (i >= rows_.size()) {
            difference = "row " + std::to_string(i) + ": missing " +
                         Row(expected[i].message, expected[i].wParam, expected[i].lParam);
        } else if (i >= expected.size()) {
            difference = "row " + std::to_string(i) + ": unexpected " +
                         Row(rows_[i].message, rows_[i].wParam, rows_[i].lParam);
        } else {
            const ExpectedMessage& e = expected[i];
            const LoggedMessage& r = rows_[i];
            const bool same = e.message == r.message &&
                              (!(e.fields & WPARAM_EQUALS) || e.wParam == r.wParam) &&
                              (!(e.fields & LPARAM_EQUALS) || e.lParam == r.lParam);
            if (!same)
                difference = "row " + std::to_string(i) + ": expected " + Row(e.message, e.wParam, e.lParam) +
                             ", got " + Row(r.message, r.wParam, r.lParam);
        }
    }
    if (difference.empty()) return "";
    std::string text = difference + "\n  received:";
    for (const LoggedMessage& r : rows_) text += "\n    " + Row(r.message, r.wParam, r.lParam);
    return text;
}
