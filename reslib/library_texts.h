// The library's own texts: report captions and texts, version texts and
// the info text. Written in Windows-1252; LibraryStartup gives them their
// form in the active code page once, and every call hands that form to
// the system. Internal to the library.
#pragma once

namespace vantrel {

enum LibraryTextId {
    CAPTION_MISSING_RESOURCE,  // "Info"
    CAPTION_MISSING_MODULE,    // "Fehler"
    OWN_MODULE_MISSING,
    EXTERNAL_MODULE_MISSING,
    MENU_REPORT_PREFIX,
    ICON_REPORT_PREFIX,
    BITMAP_REPORT_PREFIX,
    CURSOR_REPORT_PREFIX,
    RESOURCE_REPORT_SUFFIX,
    STRING_REPORT_PREFIX,
    STRING_REPORT_SUFFIX,
    SHORTAGE_REPORT_SUFFIX,
    REFUSED_REPORT_SUFFIX,
    VERSION_SHORT,
    VERSION_LONG,
    INFO_CAPTION,
    INFO_TEXT,
    LIBRARY_TEXT_COUNT
};

// Converts every text once; LibraryStartup calls it.
void ConvertLibraryTexts();
// The text as the system is to read it (as written until converted).
const char* LibraryText(LibraryTextId id);

}  // namespace vantrel
