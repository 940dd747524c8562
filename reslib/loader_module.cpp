#include "reslib/loader_module.h"

#include "vantrel/reslib.h"
#include "reslib/library_texts.h"
#include "runtime/code_page.h"
#include "runtime/module_table.h"
#include "runtime/work_area.h"

namespace vantrel {

HMODULE KnownOwnModule;

void ForgetOwnModule()
{
    KnownOwnModule = nullptr;
}

HMODULE AskLoaderModule(FileOpen openFile, const char* fileCopy, int32_t reportFlag, DWORD& reason)
{
    HMODULE module = nullptr;
    if (!openFile) {
        module = GetModuleHandleA(nullptr);
        KnownOwnModule = module;
        if (!module) reason = ERROR_MOD_NOT_FOUND;
    } else if (!fileCopy) {
        // Without its copy, a named file cannot be opened: the call then
        // has no module, as for a file that does not load.
        reason = ERROR_NOT_ENOUGH_MEMORY;
    } else {
        module = openFile(fileCopy, reason);
    }
    if (!module && reportFlag) {
        MessageBoxModal(LibraryText(CAPTION_MISSING_MODULE),
                        LibraryText(openFile ? EXTERNAL_MODULE_MISSING : OWN_MODULE_MISSING), LIBRARY_REPORT_FLAGS);
    }
    return module;
}

void ReleaseLoaderModule(bool namesFile)
{
    if (namesFile) ModuleClose(LOADER_MODULE_SLOT);
}

DWORD LoadFailureReason(DWORD fallback)
{
    const DWORD reason = GetLastError();
    return reason ? reason : fallback;
}

DWORD MissingResourceReason(HMODULE module, LPCSTR type, LPCSTR name, DWORD whenFound)
{
    SetLastError(ERROR_SUCCESS);
    return FindResourceA(module, name, type) ? whenFound : LoadFailureReason(ERROR_RESOURCE_NAME_NOT_FOUND);
}

void ReportMissingResource(const char* prefix, const char* name, int32_t number, const char* suffix)
{
    char* saved = WorkCursor;
    // With the cursor outside the work area nothing can be built there:
    // the prefix alone says what is missing.
    const char* text = InWorkArea(WorkCursor) ? WorkCursor : prefix;
    WorkAppendText(prefix);
    if (name) {
        // A long name is cut, so that the report stays one a box can show
        // and still ends with its suffix; the cut keeps whole characters.
        char* nameStart = WorkCursor;
        WorkAppendText(name);
        const int32_t nameRoom = MAX_REPORT_LENGTH - TextLength(prefix) - TextLength(suffix);
        if (WorkCursor - nameStart > nameRoom) {
            WorkCursor = nameStart + WholeCharactersWithin(nameStart, nameRoom);
            *WorkCursor = '\0';
        }
    } else {
        WorkAppendNumber(number, WorkCursor);
    }
    WorkAppendText(suffix);
    WorkSealText();
    MessageBoxModal(LibraryText(CAPTION_MISSING_RESOURCE), text, LIBRARY_REPORT_FLAGS);
    WorkCursor = saved;
}

}  // namespace vantrel
