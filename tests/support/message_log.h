// Recording what windows receive and comparing it with a table of expected
// rows, in the manner of the platform's own conformance tests.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct LoggedMessage {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Which fields of an expected row are compared besides the message number.
enum MessageFields : unsigned {
    ANY_PARAMS = 0,
    WPARAM_EQUALS = 1,
    LPARAM_EQUALS = 2,
    BOTH_PARAMS = WPARAM_EQUALS | LPARAM_EQUALS,
};

struct ExpectedMessage {
    UINT message;
    unsigned fields;
    WPARAM wParam;
    LPARAM lParam;
};

class MessageLog {
public:
    void Record(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Clear() { rows_.clear(); }
    const std::vector<LoggedMessage>& Rows() const { return rows_; }

    // Only these messages are kept; an empty filter keeps everything.
    void KeepOnly(std::vector<UINT> messages) { filter_ = std::move(messages); }

    // "" when the log is exactly the expected rows, else a description of
    // the first difference and both sequences.
    std::string Compare(const std::vector<ExpectedMessage>& expected) const;

private:
    std::vector<LoggedMessage> rows_;
    std::vector<UINT> filter_;
};

std::string DescribeMessage(UINT message);
