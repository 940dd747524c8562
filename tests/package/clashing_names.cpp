// A program that defines, at global scope, names the library has too: its
// own TextLength, MainHeap and StringFree. Every name of the library lives
// in namespace vantrel, so the two link side by side and each call reaches
// its own. Exits with 0, or says what it saw and exits with 1.
#include <stdio.h>
#include <string.h>

#include <vantrel/reslib.h>

HANDLE MainHeap = reinterpret_cast<HANDLE>(0x1234);
HINSTANCE ProgramInstance = nullptr;
static const char* freedByProgram = nullptr;

int TextLength(const char* text)
{
    return text ? 1000 + static_cast<int>(strlen(text)) : -1;
}

void StringFree(const char* value)
{
    freedByProgram = value;
}

static int failures = 0;

static void Check(bool good, const char* what, long seen)
{
    if (good) return;
    printf("clashing_names: %s (saw %ld)\n", what, seen);
    ++failures;
}

int main()
{
    vantrel::ReslibStartup();
    Check(vantrel::MainHeap != nullptr && vantrel::MainHeap != MainHeap, "the library's own main heap",
          reinterpret_cast<long>(vantrel::MainHeap));
    Check(MainHeap == reinterpret_cast<HANDLE>(0x1234), "the program's MainHeap left alone",
          reinterpret_cast<long>(MainHeap));
    Check(vantrel::ProgramInstance == GetModuleHandleA(nullptr) && !ProgramInstance,
          "the library's ProgramInstance set, the program's left alone", reinterpret_cast<long>(ProgramInstance));

    Check(TextLength("abc") == 1003, "the program's TextLength", TextLength("abc"));
    Check(vantrel::TextLength("abc") == 3, "the library's TextLength", vantrel::TextLength("abc"));

    vantrel::StringVariable text = nullptr;
    vantrel::StringNewCopy(&text, "Text");
    Check(text && vantrel::TextLength(text) == 4, "a string variable of the library", text ? 1 : 0);
    StringFree(text);
    Check(freedByProgram == text, "the program's StringFree", 0);
    vantrel::StringFree(text);

    vantrel::ReslibShutdown();
    if (!failures) printf("ok: the program's TextLength, MainHeap and StringFree beside the library's\n");
    return failures ? 1 : 0;
}
