// The texts of the library's reports, shared by the loaders that show them
// and by the tests that read them back. Internal to the library.
#pragma once

namespace vantrel {

// Each text aligned as a text is (the compiler would align a long array to
// 32 bytes, and the program's size counts).
alignas(1) inline constexpr char REPORT_CAPTION_MISSING_RESOURCE[] = "Info";
alignas(1) inline constexpr char REPORT_CAPTION_MISSING_MODULE[] = "Fehler";
alignas(1) inline constexpr char REPORT_OWN_MODULE_MISSING[] = "Interne-Handle konnte nicht ermittelt werden";
// "...\rMöglicherweise handelt es sich nicht um eine 32Bit Datei."
alignas(1) inline constexpr char REPORT_EXTERNAL_MODULE_MISSING[] =
    "Externe-Handle konnte nicht ermittelt werden\rM\xF6glicherweise handelt es sich nicht um eine 32Bit Datei.";

// A resource that did not load: its loader's prefix, the name or number, the suffix.
alignas(1) inline constexpr char MISSING_RESOURCE_SUFFIX[] = "<< existiert nicht!";
alignas(1) inline constexpr char MISSING_STRING_PREFIX[] = "Der angegeben String >>";
alignas(1) inline constexpr char MISSING_STRING_SUFFIX[] = "<< ist leer oder existiert nicht!";

// A call the system refused for want of memory, of a quota, of its
// resources or of handles: no missing resource.
alignas(1) inline constexpr char SHORTAGE_SUFFIX[] = "<< konnte mangels Speicher oder Systemressourcen nicht geladen werden!";
// A call the system refused for another reason of its own (a conversion
// of the name or the text it would not make): no missing resource either.
alignas(1) inline constexpr char REFUSED_SUFFIX[] = "<< konnte vom System nicht geladen werden!";

}  // namespace vantrel
