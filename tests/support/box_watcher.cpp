#include "tests/support/box_watcher.h"

#include "tests/support/pixels.h"
#include "tests/support/remote_window.h"

#include <cstdio>
#include <cstdlib>

#include "tests/support/input.h"
#include "tests/support/wait.h"

namespace {

constexpr DWORD SWEEP_INTERVAL_MS = 5;
constexpr DWORD STEP_INTERVAL_MS = 2;
constexpr int BOX_TEXT_CONTROL_ID = 0xFFFF;
// How long a drawn box may take to draw its icon after its text.
constexpr DWORD ICON_PAINT_BOUND_MS = 500;
// How long one real click may take to close a box before the next one.
constexpr DWORD REAL_CLICK_WAIT_MS = 1000;

// Polls `ready` every few milliseconds until it holds or `boundMs` passed.
template <typename Ready>
bool PollUntil(Ready ready, DWORD boundMs)
{
    const DWORD start = GetTickCount();
    for (;;) {
        if (ready()) return true;
        if (GetTickCount() - start >= boundMs) return false;
        Sleep(STEP_INTERVAL_MS);
    }
}

bool IsClass(HWND window, const char* name)
{
    char className[32] = "";
    GetClassNameA(window, className, sizeof(className));
    return lstrcmpiA(className, name) == 0;
}


struct IconCandidate {
    BoxIcon kind;
    WORD systemIcon;
};
constexpr IconCandidate ICON_CANDIDATES[] = {
    {BoxIcon::Error, 32513},        // IDI_ERROR
    {BoxIcon::Warning, 32515},      // IDI_WARNING
    {BoxIcon::Information, 32516},  // IDI_INFORMATION
    {BoxIcon::Question, 32514},     // IDI_QUESTION
};

HICON SystemIcon(const IconCandidate& candidate)
{
    return LoadIconA(nullptr, MAKEINTRESOURCEA(candidate.systemIcon));
}

BOOL CALLBACK CollectBoxes(HWND window, LPARAM list)
{
    if (IsClass(window, "#32770")) reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

HWND FindIconControl(HWND box)
{
    HWND found = nullptr;
    for (HWND child = GetWindow(box, GW_CHILD); child && !found; child = GetWindow(child, GW_HWNDNEXT)) {
        if (IsClass(child, "Static") && (GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
            found = child;
    }
    return found;
}

Pixels RenderIconOn(HICON icon, int width, int height, COLORREF background)
{
    return RenderPixels(width, height, [&](HDC dc) {
        HBRUSH brush = CreateSolidBrush(background);
        RECT all{0, 0, width, height};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        DrawIconEx(dc, 0, 0, icon, width, height, 0, nullptr, DI_NORMAL);
        return true;
    });
}

bool Near(DWORD a, DWORD b)
{
    for (int shift = 0; shift < 24; shift += 8) {
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 8)
            return false;
    }
    return true;
}

// Share of the icon's opaque pixels (those that look the same on black and
// on white) that the captured control shows in the icon's colour.
double PictureMatch(HICON icon, const Pixels& captured)
{
    const Pixels onBlack = RenderIconOn(icon, captured.width, captured.height, RGB(0, 0, 0));
    const Pixels onWhite = RenderIconOn(icon, captured.width, captured.height, RGB(255, 255, 255));
    if (onBlack.data.size() != captured.data.size() || onWhite.data.size() != captured.data.size()) return 0.0;
    size_t opaque = 0;
    size_t same = 0;
    for (size_t i = 0; i < captured.data.size(); ++i) {
        if ((onBlack.data[i] & 0xFFFFFF) != (onWhite.data[i] & 0xFFFFFF)) continue;
        ++opaque;
        if (Near(onBlack.data[i], captured.data[i])) ++same;
    }
    return opaque ? static_cast<double>(same) / opaque : 0.0;
}

Pixels CaptureScreen(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    return RenderPixels(client.right, client.bottom, [&](HDC dc) {
        HDC screen = GetDC(nullptr);
        BitBlt(dc, 0, 0, client.right, client.bottom, screen, origin.x, origin.y, SRCCOPY);
        ReleaseDC(nullptr, screen);
        return true;
    });
}

bool IsUniform(const Pixels& pixels)
{
    for (DWORD pixel : pixels.data) {
        if ((pixel & 0xFFFFFF) != (pixels.data[0] & 0xFFFFFF)) return false;
    }
    return true;
}

BoxIcon MatchSystemIcon(const Pixels& captured)
{
    for (const IconCandidate& candidate : ICON_CANDIDATES) {
        if (PictureMatch(SystemIcon(candidate), captured) >= 0.9) return candidate.kind;
    }
    return BoxIcon::Unknown;
}

// A box of another process: its icon handle means nothing here, so the
// control's picture on the screen is compared with the system's icons,
// once the box has drawn its text. A box without an icon hides the control,
// shrinks it, or lays its text over it.
BoxIcon IconByPicture(HWND box, HWND control, DWORD boundMs)
{
    HWND text = BoxTextControl(box);
    RECT iconRect{};
    RECT textRect{};
    RECT overlap{};
    GetWindowRect(control, &iconRect);
    GetWindowRect(text, &textRect);
    if (!IsWindowVisible(control) || IsRectEmpty(&iconRect) || IntersectRect(&overlap, &iconRect, &textRect))
        return BoxIcon::None;
    PollUntil([&] { return !IsUniform(CaptureScreen(text)); }, boundMs);

    Pixels captured;
    BoxIcon icon = BoxIcon::Unknown;
    PollUntil(
        [&] {
            captured = CaptureScreen(control);
            icon = MatchSystemIcon(captured);
            return icon != BoxIcon::Unknown;
        },
        ICON_PAINT_BOUND_MS);
    return icon;
}

BoxIcon IdentifyIcon(HWND box, DWORD boundMs)
{
    HWND control = FindIconControl(box);
    if (!control) return BoxIcon::None;
    DWORD process = 0;
    GetWindowThreadProcessId(box, &process);
    if (process != GetCurrentProcessId()) return IconByPicture(box, control, boundMs);

    // Shared system icons have one handle per process: the box shows the
    // very handle LoadIcon gives here.
    DWORD_PTR icon = 0;
    SendMessageTimeoutA(control, STM_GETICON, 0, 0, SMTO_ABORTIFHUNG, boundMs, &icon);
    if (!icon) return BoxIcon::None;
    for (const IconCandidate& candidate : ICON_CANDIDATES) {
        if (reinterpret_cast<HICON>(icon) == SystemIcon(candidate)) return candidate.kind;
    }
    return BoxIcon::Unknown;
}

}  // namespace

const char* BoxIconName(BoxIcon icon)
{
    switch (icon) {
    case BoxIcon::None: return "none";
    case BoxIcon::Error: return "error";
    case BoxIcon::Warning: return "warning";
    case BoxIcon::Information: return "information";
    case BoxIcon::Question: return "question";
    case BoxIcon::Unknown: break;
    }
    return "unknown";
}

HWND BoxTextControl(HWND box)
{
    return GetDlgItem(box, BOX_TEXT_CONTROL_ID);
}

HWND BoxOkButton(HWND box)
{
    return GetDlgItem(box, IDOK);
}

std::string PrintableBytes(const std::string& bytes)
{
    std::string out;
    for (unsigned char c : bytes) {
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c < 0x20 || c >= 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\x%02X", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

static BoxWatchOptions ThisThread()
{
    BoxWatchOptions options;
    options.threadId = GetCurrentThreadId();
    return options;
}

BoxWatcher::BoxWatcher() : BoxWatcher(ThisThread()) {}

BoxWatcher::BoxWatcher(BoxWatchOptions options) : options_(std::move(options))
{
    if (!options_.threadId && !options_.processId) options_.processId = GetCurrentProcessId();
    stopEvent_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    thread_ = std::thread([this] { Run(); });
}

BoxWatcher::~BoxWatcher()
{
    Stop();
    CloseHandle(stopEvent_);
}

void BoxWatcher::Run()
{
    do {
        Sweep();
    } while (WaitForSingleObject(stopEvent_, SWEEP_INTERVAL_MS) == WAIT_TIMEOUT);
    Sweep();
}

void BoxWatcher::Sweep()
{
    std::vector<HWND> boxes;
    if (options_.threadId) {
        EnumThreadWindows(options_.threadId, CollectBoxes, reinterpret_cast<LPARAM>(&boxes));
    } else {
        std::vector<HWND> all;
        EnumWindows(CollectBoxes, reinterpret_cast<LPARAM>(&all));
        for (HWND window : all) {
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            if (process == options_.processId) boxes.push_back(window);
        }
    }
    // A box that owns a nested box is disabled until that one is gone:
    // it is pressed on a later sweep.
    for (HWND box : boxes) Handle(box);
}

void BoxWatcher::Handle(HWND box)
{
    size_t index = 0;
    bool known = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (size_t i = 0; i < boxes_.size(); ++i) {
            if (boxes_[i].box == box && !boxes_[i].dismissed) {
                index = i;
                known = true;
            }
        }
    }

    if (!known) {
        const DWORD bound = options_.boundMs;
        PollUntil([&] { return !IsWindow(box) || (IsWindowVisible(box) && BoxOkButton(box)); }, bound);
        if (!IsWindow(box)) return;
        BoxRecord record;
        record.box = box;
        record.threadId = GetWindowThreadProcessId(box, nullptr);
        record.owner = GetWindow(box, GW_OWNER);
        record.caption = WindowText(box, bound);
        record.text = WindowText(BoxTextControl(box), bound);
        record.icon = IdentifyIcon(box, bound);
        for (HWND window : options_.watchedWindows) record.enabled.push_back(IsWindowEnabled(window) != 0);
        if (options_.onBox) options_.onBox(record);
        std::lock_guard<std::mutex> lock(mutex_);
        boxes_.push_back(record);
        index = boxes_.size() - 1;
    }

    if (!IsWindowEnabled(box) && IsWindow(box)) return;

    HWND ok = BoxOkButton(box);
    bool gone = false;
    if (options_.press == BoxPress::RealInput) {
        // As a user does: point at the button once the box is in front,
        // click, and click again if the box did not take the first one.
        const DWORD start = GetTickCount();
        while (!gone && GetTickCount() - start < options_.boundMs) {
            SetForegroundWindow(box);
            const POINT centre = WindowCentre(ok);
            MovePointerTo(centre.x, centre.y);
            const bool pointed = PollUntil(
                [&] { return GetForegroundWindow() == box && WindowFromPoint(centre) == ok; }, REAL_CLICK_WAIT_MS);
            // Never click what lies behind a box that went meanwhile.
            if (pointed && IsWindow(box)) {
                ButtonDown();
                ButtonUp();
            }
            gone = PollUntil([&] { return !IsWindow(box); }, REAL_CLICK_WAIT_MS);
        }
    } else {
        SendMessageTimeoutA(ok, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, options_.boundMs, nullptr);
        gone = PollUntil([&] { return !IsWindow(box); }, options_.boundMs);
    }
    if (!gone) {
        // Never leave a box up: the test fails on `dismissed`, not by hanging.
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        PollUntil([&] { return !IsWindow(box); }, options_.boundMs);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    boxes_[index].dismissed = gone;
}

bool BoxWatcher::WaitForBoxes(size_t count, DWORD timeoutMs)
{
    return WaitUntil(
        [&] {
            std::lock_guard<std::mutex> lock(mutex_);
            if (boxes_.size() < count) return false;
            for (const BoxRecord& record : boxes_) {
                if (!record.dismissed && IsWindow(record.box)) return false;
            }
            return true;
        },
        timeoutMs);
}

size_t BoxWatcher::Count() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return boxes_.size();
}

std::vector<BoxRecord> BoxWatcher::Boxes() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return boxes_;
}

const std::vector<BoxRecord>& BoxWatcher::Stop()
{
    if (!stopped_) {
        stopped_ = true;
        SetEvent(stopEvent_);
        if (thread_.joinable()) thread_.join();
    }
    return boxes_;
}

std::string BoxWatcher::Describe() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::string out = std::to_string(boxes_.size()) + " box(es)";
    for (size_t i = 0; i < boxes_.size(); ++i) {
        const BoxRecord& r = boxes_[i];
        char line[128];
        std::snprintf(line, sizeof(line), "\n  #%u owner %p icon %s %s enabled [", static_cast<unsigned>(i),
                      static_cast<void*>(r.owner), BoxIconName(r.icon), r.dismissed ? "dismissed" : "NOT dismissed");
        out += line;
        for (size_t w = 0; w < r.enabled.size(); ++w) out += (w ? "," : "") + std::string(r.enabled[w] ? "1" : "0");
        out += "] caption \"" + PrintableBytes(r.caption) + "\" text \"" + PrintableBytes(r.text) + "\"";
    }
    return out;
}
