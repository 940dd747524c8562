/*
 * Hands the handles gathered in the shared record back to the system, leaving the fields set, so
 * it may run only once, after the event loop.
 */
#include "app/demo_state.h"

DemoRecord DemoState;

void ReleaseDemoResources()
{
    DestroyMenu(DemoState.menu);
    DestroyIcon(DemoState.iconByNumber);
    DestroyIcon(DemoState.iconByName);
    DeleteObject(DemoState.bitmapByNumber);
    DeleteObject(DemoState.bitmapByName);
    for (HCURSOR cursor : DemoState.regionCursor) DestroyCursor(cursor);
}
