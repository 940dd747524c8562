// Acts on the demo program from outside, as a user would (used by tools/demo):
//   window_driver wait <title> <timeout-ms>   waits for the window, lets it paint
//   window_driver close <title> <timeout-ms>  clicks its close box, waits until it is gone
// Exit code 0 on success, 1 when the window did not come or did not go.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/support/input.h"
#include "tests/support/wait.h"
#include "tests/support/window_facts.h"

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: window_driver wait|close <title> <timeout-ms>\n");
        return 2;
    }
    const char* title = argv[2];
    const DWORD timeout = static_cast<DWORD>(std::strtoul(argv[3], nullptr, 10));
    HWND window = WaitForTopLevelWindow(title, timeout);
    if (!window) {
        std::fprintf(stderr, "window_driver: no window \"%s\" within %lu ms\n", title, timeout);
        return 1;
    }
    if (std::strcmp(argv[1], "wait") == 0) {
        LetWindowSettle(window);
        RECT rect;
        GetWindowRect(window, &rect);
        std::printf("%s at %ld,%ld size %ldx%ld\n", title, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top);
        return 0;
    }
    if (std::strcmp(argv[1], "close") == 0) {
        if (!ClickCloseBox(window)) {
            std::fprintf(stderr, "window_driver: \"%s\" has no close box\n", title);
            return 1;
        }
        if (!WaitUntil([&] { return !IsWindow(window); }, timeout)) {
            std::fprintf(stderr, "window_driver: \"%s\" still open after the close box\n", title);
            return 1;
        }
        return 0;
    }
    std::fprintf(stderr, "window_driver: unknown command %s\n", argv[1]);
    return 2;
}
