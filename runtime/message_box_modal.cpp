#include "runtime/message_box_modal.h"

#include "runtime/heaps.h"

namespace vantrel {

NodeList DisabledWindowList;

static BOOL CALLBACK DisableIfThreadWindow(HWND window, LPARAM foreground)
{
    const DWORD thread = GetCurrentThreadId();
    if (GetWindowThreadProcessId(window, nullptr) != thread) return TRUE;
    if (!IsWindowVisible(window) || !IsWindowEnabled(window)) return TRUE;
    // The box's own owner logic makes it modal to the foreground window.
    if (window == reinterpret_cast<HWND>(foreground)) return TRUE;

    auto* record = static_cast<DisabledWindow*>(NodeListAdd(&DisabledWindowList, sizeof(DisabledWindow)));
    // Without a record nothing could enable the window again: leave it be.
    if (!record) return TRUE;
    record->threadId = thread;
    record->window = window;
    EnableWindow(window, FALSE);
    return TRUE;
}

void DisableThreadWindows()
{
    EnumWindows(DisableIfThreadWindow, reinterpret_cast<LPARAM>(GetForegroundWindow()));
}

// Never another process's window: a box owned by it would tie the two
// processes' input together and could show behind that process's windows.
HWND ChooseMessageBoxOwner()
{
    HWND foreground = GetForegroundWindow();
    if (!foreground) return nullptr;
    DWORD process = 0;
    GetWindowThreadProcessId(foreground, &process);
    return process == GetCurrentProcessId() ? foreground : nullptr;
}

// The list is built at its head, so windows come back in the reverse order
// of their disabling. Records of other threads belong to their own boxes.
// A window's procedure may show a box while it is enabled (WM_ENABLE), and
// that call walks and frees the list too: this thread's nodes are taken off
// it, onto a chain of our own, before any window is enabled.
void ReenableThreadWindows()
{
    const DWORD thread = GetCurrentThreadId();
    ListNode* first = nullptr;
    ListNode** last = &first;
    for (ListNode* node = DisabledWindowList.head; node;) {
        ListNode* next = node->next;
        auto* record = static_cast<DisabledWindow*>(PayloadOfNode(node));
        if (record->threadId == thread) {
            NodeListUnlink(&DisabledWindowList, record);
            node->next = nullptr;
            *last = node;
            last = &node->next;
        }
        node = next;
    }
    while (first) {
        ListNode* next = first->next;
        EnableWindow(static_cast<DisabledWindow*>(PayloadOfNode(first))->window, TRUE);
        HeapFree(NodeHeap, 0, first);
        first = next;
    }
}

int MessageBoxModal(const char* caption, const char* text, UINT flags)
{
    DisableThreadWindows();
    HWND owner = ChooseMessageBoxOwner();
    const int result = MessageBoxA(owner, text, caption, flags);
    ReenableThreadWindows();
    return result;
}

}  // namespace vantrel
