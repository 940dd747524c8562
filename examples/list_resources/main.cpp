// Lists what an executable file holds (its resource types, the names of
// each, their languages and sizes) and saves one icon, bitmap or string
// of it, through a file held open:
//     list_resources                         the types of shell32.dll, its icon 4 saved
//     list_resources <file>                  every type, name and language of the file
//     list_resources <file> icon|bitmap|string <number or name> <output file>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vantrel/reslib.h>

// Walks a module's resource tree through callbacks, or copies a single resource out to disk.
// Listing runs in two stages: one callback collects types or names into fixed tables, and then the
// language callback adds up sizes for each collected pair. Saving turns an argument into a number
// or a name, loads the resource through the same open file object, and brings icons and bitmaps
// down to one shared routine that writes pixels. The file object must be gone before the library
// is shut down. The exit status is 0 on success, 1 when opening or saving fails and 2 for wrong
// arguments.
static const char DEFAULT_FILE[] = "C:\\windows\\system32\\shell32.dll";
static const int32_t DEFAULT_ICON = 4;

// ---- Listing ----------------------------------------------------------------

// A type or name as the listing gave it, kept past the visit.
struct Id {
    int32_t number;  // -1: by name
    char name[256];
};

// One table takes 4096 * 260 bytes plus the count, a little over 1 MB, so it belongs in static
// storage and not on the stack.
struct Ids {
    Id items[4096];
    int32_t count;
};

// Callback for types and names alike; `context` must point to an Ids whose count was reset
// beforehand. Once the table is full it returns false without storing, so nothing is written past
// the last item. The text is copied because the table is read after the listing call has returned.
static bool Keep(void* context, const vantrel::ResourceEntry& entry)
{
    Ids& ids = *static_cast<Ids*>(context);
    if (ids.count == sizeof ids.items / sizeof ids.items[0]) return false;
    Id& id = ids.items[ids.count++];
    id.number = entry.name ? -1 : entry.number;
    snprintf(id.name, sizeof id.name, "%s", entry.name ? entry.name : "");
    return true;
}

static void PrintId(const Id& id)
{
    if (id.number >= 0) printf("%ld", static_cast<long>(id.number));
    else printf("\"%s\"", id.name);
}

// Running totals for AddLanguage. The caller chooses their span by where it creates them: one for
// a whole type in the summary, a fresh one per name in the full listing.
struct Sizes {
    uint32_t bytes;
    int32_t languages;
    bool print;
};

static bool AddLanguage(void* context, const vantrel::ResourceEntry& entry)
{
    Sizes& sizes = *static_cast<Sizes*>(context);
    sizes.bytes += entry.size;
    ++sizes.languages;
    // Language in four hex digits, then the size in bytes, for example " 0409:744".
    if (sizes.print) printf(" %04x:%lu", entry.language, static_cast<unsigned long>(entry.size));
    return true;
}

// Every type; with `everything`, each name and its languages, else only
// how many names a type has and their bytes.
static void List(const vantrel::ResourceFile& file, bool everything)
{
    // Shared by every call, so the counts are reset before each collection. `type` points into
    // `types`, which stays unchanged while `names` is refilled for each type.
    static Ids types, names;
    types.count = 0;
    file.ListTypes(Keep, &types);
    for (int32_t t = 0; t < types.count; ++t) {
        const Id& type = types.items[t];
        names.count = 0;
        file.ListNames(type.number, type.name, Keep, &names);
        printf("type ");
        PrintId(type);
        if (!everything) {
            Sizes sizes = {0, 0, false};
            for (int32_t n = 0; n < names.count; ++n)
                file.ListLanguages(type.number, type.name, names.items[n].number, names.items[n].name, AddLanguage,
                                   &sizes);
            printf(": %ld name%s, %lu bytes\n", static_cast<long>(names.count), names.count == 1 ? "" : "s",
                   static_cast<unsigned long>(sizes.bytes));
            continue;
        }
        printf("\n");
        for (int32_t n = 0; n < names.count; ++n) {
            printf("  ");
            PrintId(names.items[n]);
            Sizes sizes = {0, 0, true};
            file.ListLanguages(type.number, type.name, names.items[n].number, names.items[n].name, AddLanguage,
                               &sizes);
            printf("\n");
        }
    }
}

// ---- Saving -------------------------------------------------------------------

// A picture as a 32-bit bottom-up .bmp file.
static bool SaveBitmapFile(const char* path, HDC dc, HBITMAP bitmap, int32_t width, int32_t height)
{
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    // At 32 bits a pixel every row is already a multiple of four bytes, so no row padding is
    // counted. A 48x48 picture gives 9216 bytes, and with 54 bytes of headers a file of 9270.
    const uint32_t bytes = static_cast<uint32_t>(width) * static_cast<uint32_t>(height) * 4;
    void* bits = malloc(bytes);
    if (!bits) return false;
    // A positive height in the header asks for bottom-up rows. The bitmap must not be selected
    // into a device context during this call. Fewer rows than asked for counts as failure, and
    // then no output file is created.
    const bool read = GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), bits,
                                reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS) == height;
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = sizeof file + sizeof header;
    file.bfSize = file.bfOffBits + bytes;
    FILE* out = read ? fopen(path, "wb") : nullptr;
    bool written = out && fwrite(&file, sizeof file, 1, out) == 1 && fwrite(&header, sizeof header, 1, out) == 1 &&
                   fwrite(bits, bytes, 1, out) == 1;
    // Buffered data may reach the disk only on closing, so a failed close also means the file was
    // not written.
    if (out && fclose(out) != 0) written = false;
    free(bits);
    return written;
}

static bool SaveBitmap(const char* path, HBITMAP bitmap)
{
    BITMAP info{};
    if (!GetObjectA(bitmap, sizeof info, &info)) return false;
    HDC screen = GetDC(nullptr);
    const bool saved = SaveBitmapFile(path, screen, bitmap, info.bmWidth, info.bmHeight);
    ReleaseDC(nullptr, screen);
    printf("bitmap of %ldx%ld", info.bmWidth, info.bmHeight);
    return saved;
}

// An icon drawn on white, as a .bmp file.
static bool SaveIcon(const char* path, HICON icon)
{
    ICONINFO info{};
    BITMAP mask{};
    if (!GetIconInfo(icon, &info)) return false;
    GetObjectA(info.hbmMask, sizeof mask, &mask);
    const int32_t width = mask.bmWidth;
    // An icon without a colour bitmap keeps two halves in its mask, one above the other: a 32x64
    // mask means a 32x32 icon.
    const int32_t height = info.hbmColor ? mask.bmHeight : mask.bmHeight / 2;
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made compatible with the screen, not with `dc`: a new memory context holds a monochrome
    // bitmap, and the picture would lose its colours.
    HBITMAP picture = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(dc, picture);
    const RECT all = {0, 0, width, height};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawIconEx(dc, 0, 0, icon, width, height, 0, nullptr, DI_NORMAL);
    // Deselects the picture before SaveBitmapFile reads it, and before the picture and the context
    // are deleted.
    SelectObject(dc, old);
    const bool saved = SaveBitmapFile(path, dc, picture, width, height);
    DeleteObject(picture);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    printf("icon of %ldx%ld", static_cast<long>(width), static_cast<long>(height));
    return saved;
}

static bool SaveString(const char* path, const vantrel::ResourceFile& file, int32_t number)
{
    static char text[65536];
    // As LoadStringA: at most the buffer's size less one, and a NUL.
    const int32_t length = file.StringInto(number, text, sizeof text);
    // Leaves before the file is opened, so a missing or empty string neither creates nor truncates
    // the output. The NUL is not written.
    if (!length) return false;
    FILE* out = fopen(path, "wb");
    bool written = out && fwrite(text, static_cast<size_t>(length), 1, out) == 1;
    if (out && fclose(out) != 0) written = false;
    printf("string of %ld bytes", static_cast<long>(length));
    return written;
}

// A number, or a name (negative number), as the library takes them.
static int32_t NumberOf(const char* text)
{
    char* end = nullptr;
    const long number = strtol(text, &end, 10);
    // The whole text must be a number from 0 to 65535: "4" gives 4, while "4a", "70000" and an
    // empty text give -1 and are then taken as names.
    return *text && !*end && number >= 0 && number <= 0xFFFF ? static_cast<int32_t>(number) : -1;
}

static int Save(const vantrel::ResourceFile& file, const char* kind, const char* id, const char* path)
{
    const int32_t number = NumberOf(id);
    const char* name = number < 0 ? id : nullptr;
    bool saved = false;
    if (!strcmp(kind, "icon")) {
        // The holders destroy what they hold when they go.
        vantrel::OwnedIcon icon = file.Icon(number, name);
        saved = icon && SaveIcon(path, icon.get());
    } else if (!strcmp(kind, "bitmap")) {
        vantrel::OwnedBitmap bitmap = file.Bitmap(number, name);
        saved = bitmap && SaveBitmap(path, bitmap.get());
    } else if (!strcmp(kind, "string") && number >= 0) {
        // Strings go by number only; a name with this kind ends in the usage message below and
        // status 2.
        saved = SaveString(path, file, number);
    } else {
        fprintf(stderr, "list_resources: kind %s: icon, bitmap or string (by number)\n", kind);
        return 2;
    }
    if (!saved) {
        printf("%s %s: not saved, last error %lu\n", kind, id, GetLastError());
        return 1;
    }
    printf(" saved\n");
    return 0;
}

int main(int argc, char** argv)
{
    if (argc != 1 && argc != 2 && argc != 5) {
        fprintf(stderr, "usage: list_resources [<file> [icon|bitmap|string <number or name> <output file>]]\n");
        return 2;
    }
    vantrel::ReslibStartup();
    int status = 0;
    {
        // The enclosing block ends the file object's life before ReslibShutdown runs.
        const char* path = argc > 1 ? argv[1] : DEFAULT_FILE;
        // Opened once for every listing and load; closed when it goes.
        vantrel::ResourceFile file = vantrel::ResourceFile::Open(path);
        if (!file.IsOpen()) {
            printf("%s: not opened, last error %lu\n", path, GetLastError());
            status = 1;
        } else if (argc == 5) {
            status = Save(file, argv[2], argv[3], argv[4]);
        } else {
            printf("%s\n", path);
            List(file, argc == 2);
            if (argc == 1) {
                char output[MAX_PATH + 16] = "";
                GetTempPathA(MAX_PATH, output);
                strcat(output, "icon_4.bmp");
                char number[16];
                snprintf(number, sizeof number, "%d", DEFAULT_ICON);
                printf("icon %s: ", number);
                status = Save(file, "icon", number, output);
                // The run without arguments only demonstrates saving, so its temporary file is
                // removed whether or not the save succeeded.
                DeleteFileA(output);
            }
        }
    }
    vantrel::ReslibShutdown();
    return status;
}
