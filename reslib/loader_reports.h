// The texts of the library's reports, shared by the loaders that show them
// and by the tests that read them back. Internal to the library.
#pragma once

namespace vantrel {

inline constexpr char REPORT_CAPTION_MISSING_RESOURCE[] = "Info";
inline constexpr char REPORT_CAPTION_MISSING_MODULE[] = "Fehler";
inline constexpr char REPORT_OWN_MODULE_MISSING[] = "Interne-Handle konnte nicht ermittelt werden";
// "...\rMöglicherweise handelt es sich nicht um eine 32Bit Datei."
inline constexpr char REPORT_EXTERNAL_MODULE_MISSING[] =
    "Externe-Handle konnte nicht ermittelt werden\rM\xF6glicherweise handelt es sich nicht um eine 32Bit Datei.";

// A resource that did not load: its loader's prefix, the name or number, the suffix.
inline constexpr char MISSING_RESOURCE_SUFFIX[] = "<< existiert nicht!";
inline constexpr char MISSING_STRING_PREFIX[] = "Der angegeben String >>";
inline constexpr char MISSING_STRING_SUFFIX[] = "<< ist leer oder existiert nicht!";

}  // namespace vantrel
