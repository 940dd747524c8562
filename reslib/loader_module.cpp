#include "reslib/loader_module.h"

#include "vantrel/reslib.h"
#include "reslib/loader_reports.h"
#include "runtime/module_table.h"

namespace vantrel {

bool NamesFile(const char* fileName)
{
    return !TextEqual(fileName, EMPTY_TEXT);
}

HMODULE ChooseLoaderModule(bool namesFile, const char* fileCopy, int32_t reportFlag)
{
    // Without its copy, a named file cannot be opened (ModuleOpen refuses
    // a null name): the call then has no module, as for a file that does
    // not load.
    HMODULE module = namesFile ? reinterpret_cast<HMODULE>(ModuleOpen(LOADER_MODULE_SLOT, fileCopy))
                               : GetModuleHandleA(nullptr);
    if (!module && reportFlag) {
        MessageBoxModal(REPORT_CAPTION_MISSING_MODULE,
                        namesFile ? REPORT_EXTERNAL_MODULE_MISSING : REPORT_OWN_MODULE_MISSING,
                        LIBRARY_REPORT_FLAGS);
    }
    return module;
}

void ReleaseLoaderModule(bool namesFile)
{
    if (namesFile) ModuleClose(LOADER_MODULE_SLOT);
}

void ReportMissingResource(const char* prefix, const char* name, int32_t number, const char* suffix)
{
    char* saved = WorkCursor;
    char* text = WorkCursor;
    WorkAppendText(prefix);
    if (name) {
        // A long name is cut, so that the report stays one a box can show
        // and still ends with its suffix.
        char* nameStart = WorkCursor;
        WorkAppendText(name);
        const int32_t nameRoom = MAX_REPORT_LENGTH - TextLength(prefix) - TextLength(suffix);
        if (WorkCursor - nameStart > nameRoom) {
            WorkCursor = nameStart + nameRoom;
            *WorkCursor = '\0';
        }
    } else {
        WorkAppendNumber(number, WorkCursor);
    }
    WorkAppendText(suffix);
    WorkSealText();
    MessageBoxModal(REPORT_CAPTION_MISSING_RESOURCE, text, LIBRARY_REPORT_FLAGS);
    WorkCursor = saved;
}

}  // namespace vantrel
