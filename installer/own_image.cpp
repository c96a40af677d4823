#include "own_image.h"

#include <wintrust.h>

#include <cstddef>

#include "installer_resources.h"
#include "text.h"

namespace vireska {

namespace {

#ifdef _WIN64
constexpr WORD kRelocation = IMAGE_REL_BASED_DIR64;
#else
constexpr WORD kRelocation = IMAGE_REL_BASED_HIGHLOW;
#endif
using Address = ULONG_PTR;  // an address of this build, as relocations and import slots hold it

// The base the build links the installer's code for (-Wl,--image-base, from
// the same value in CMakeLists.txt). The loaded header cannot tell it:
// Windows notes there where it put the image.
#ifndef VIRESKA_IMAGE_BASE
#error "VIRESKA_IMAGE_BASE: the base the installer is linked for"
#endif
constexpr Address kLinkedBase = VIRESKA_IMAGE_BASE;

// A program file larger than this is not an installer of ours.
constexpr DWORD kMostBytes = 64u << 20;

template <typename T>
T Load(const BYTE* p) {
    T value;
    auto* bytes = reinterpret_cast<BYTE*>(&value);
    for (SIZE_T i = 0; i < sizeof value; ++i) bytes[i] = p[i];
    return value;
}

template <typename T>
void Store(BYTE* p, T value) {
    const auto* bytes = reinterpret_cast<const BYTE*>(&value);
    for (SIZE_T i = 0; i < sizeof value; ++i) p[i] = bytes[i];
}

// The image that runs, as the loader has read and checked it: its headers
// tell where each part of the file went.
struct LoadedImage {
    const BYTE* Base;
    const IMAGE_NT_HEADERS* Nt;
    const IMAGE_SECTION_HEADER* Sections;
    WORD Count;

    explicit LoadedImage(const BYTE* base)
        : Base(base),
          Nt(reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew)),
          Sections(IMAGE_FIRST_SECTION(Nt)),
          Count(Nt->FileHeader.NumberOfSections) {}

    const IMAGE_DATA_DIRECTORY& Directory(int entry) const { return Nt->OptionalHeader.DataDirectory[entry]; }
    DWORD HeadersSize() const { return Nt->OptionalHeader.SizeOfHeaders; }

    // The bytes of a section that come from the file.
    static DWORD FromFile(const IMAGE_SECTION_HEADER& s) {
        const DWORD loaded = s.Misc.VirtualSize ? s.Misc.VirtualSize : s.SizeOfRawData;
        return loaded < s.SizeOfRawData ? loaded : s.SizeOfRawData;
    }

    // Where in a file of `fileSize` bytes the `size` bytes at `rva` of the
    // image come from; false where they do not, or where the file ends first.
    bool FileOffset(DWORD rva, DWORD size, DWORD fileSize, DWORD& offset) const {
        for (WORD i = 0; i < Count; ++i) {
            const IMAGE_SECTION_HEADER& s = Sections[i];
            if (rva >= s.VirtualAddress && rva - s.VirtualAddress <= FromFile(s) &&
                FromFile(s) - (rva - s.VirtualAddress) >= size) {
                offset = s.PointerToRawData + (rva - s.VirtualAddress);
                return offset <= fileSize && fileSize - offset >= size;
            }
        }
        return false;
    }
};

// The headers, but for the field where the loader may note where it put the
// image: there the file holds the base the build linked for, and the image
// that base or the place it lies at. A file linked for another base, its
// addresses moved to match, would pass the rest and might not start.
bool SameHeaders(BYTE* file, DWORD size, const LoadedImage& image) {
    const DWORD headers = image.HeadersSize();
    const DWORD field = static_cast<DWORD>(reinterpret_cast<const BYTE*>(&image.Nt->OptionalHeader.ImageBase) - image.Base);
    if (size < headers || field + sizeof(Address) > headers) return false;
    if (Load<Address>(file + field) != kLinkedBase) return false;
    const Address noted = image.Nt->OptionalHeader.ImageBase;
    if (noted != kLinkedBase && noted != reinterpret_cast<Address>(image.Base)) return false;
    Store(file + field, noted);
    return SameBytes(file, image.Base, headers);
}

// Adds what the loader added to every address in the file: the distance from
// the base the program was linked for to where it lies.
bool Relocate(BYTE* file, DWORD size, const LoadedImage& image, Address delta) {
    if (delta == 0) return true;
    const IMAGE_DATA_DIRECTORY& relocations = image.Directory(IMAGE_DIRECTORY_ENTRY_BASERELOC);
    for (DWORD at = 0; at + sizeof(IMAGE_BASE_RELOCATION) <= relocations.Size;) {
        const auto* block = reinterpret_cast<const IMAGE_BASE_RELOCATION*>(image.Base + relocations.VirtualAddress + at);
        if (block->SizeOfBlock < sizeof *block || block->SizeOfBlock > relocations.Size - at) return false;
        const auto* entries = reinterpret_cast<const WORD*>(block + 1);
        for (DWORD i = 0; i < (block->SizeOfBlock - sizeof *block) / sizeof(WORD); ++i) {
            const WORD type = entries[i] >> 12;
            if (type == IMAGE_REL_BASED_ABSOLUTE) continue;  // padding
            DWORD offset = 0;
            if (type != kRelocation ||
                !image.FileOffset(block->VirtualAddress + (entries[i] & 0xFFF), sizeof(Address), size, offset))
                return false;
            Store(file + offset, Load<Address>(file + offset) + delta);
        }
        at += block->SizeOfBlock;
    }
    return true;
}

// The import slots: the loader filled them with the addresses of the
// functions; in the file each holds what its lookup entry holds.
bool ResolveImports(BYTE* file, DWORD size, const LoadedImage& image) {
    const IMAGE_DATA_DIRECTORY& imports = image.Directory(IMAGE_DIRECTORY_ENTRY_IMPORT);
    if (imports.Size == 0) return true;
    for (const auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(image.Base + imports.VirtualAddress);
         d->Name; ++d) {
        if (!d->OriginalFirstThunk) return false;  // the slots would be the only record of what is imported
        for (DWORD i = 0;; ++i) {
            const Address lookup = Load<Address>(image.Base + d->OriginalFirstThunk + i * sizeof(Address));
            DWORD offset = 0;
            if (!image.FileOffset(d->FirstThunk + i * sizeof(Address), sizeof(Address), size, offset) ||
                Load<Address>(file + offset) != lookup)
                return false;
            if (lookup == 0) break;
            Store(file + offset, Load<Address>(image.Base + d->FirstThunk + i * sizeof(Address)));
        }
    }
    return true;
}

bool AllZero(const BYTE* p, DWORD size) {
    for (DWORD i = 0; i < size; ++i)
        if (p[i]) return false;
    return true;
}

// Each section's bytes as loaded; what a section's room in the file holds
// beyond them is padding.
bool SameSections(const BYTE* file, DWORD size, const LoadedImage& image) {
    for (WORD i = 0; i < image.Count; ++i) {
        const IMAGE_SECTION_HEADER& s = image.Sections[i];
        if (s.SizeOfRawData == 0) continue;
        if (s.PointerToRawData > size || size - s.PointerToRawData < s.SizeOfRawData) return false;
        const DWORD loaded = LoadedImage::FromFile(s);
        if (!SameBytes(file + s.PointerToRawData, image.Base + s.VirtualAddress, loaded) ||
            !AllZero(file + s.PointerToRawData + loaded, s.SizeOfRawData - loaded))
            return false;
    }
    return true;
}

// Where the file's content ends: at its certificate table (Authenticode),
// where it has one, else at its end. The loader does not map that table, so
// its bytes cannot be held against the image; its place and size are in the
// headers, which are. It must follow everything else, end the file and be
// nothing but WIN_CERTIFICATE entries, each at an 8-byte boundary with zeros
// up to the next.
bool ContentEnd(const BYTE* file, DWORD size, const LoadedImage& image, DWORD& end) {
    const IMAGE_DATA_DIRECTORY& table = image.Directory(IMAGE_DIRECTORY_ENTRY_SECURITY);  // a file offset
    end = size;
    if (table.Size == 0) return true;
    const DWORD start = table.VirtualAddress;
    if (start % 8 || start < image.HeadersSize() || start > size || size - start != table.Size) return false;
    for (WORD i = 0; i < image.Count; ++i) {
        const IMAGE_SECTION_HEADER& s = image.Sections[i];
        if (s.SizeOfRawData && (s.PointerToRawData > start || start - s.PointerToRawData < s.SizeOfRawData))
            return false;
    }
    constexpr DWORD kEntryHeader = offsetof(WIN_CERTIFICATE, bCertificate);
    for (DWORD at = 0; at < table.Size;) {
        const DWORD left = table.Size - at;
        const DWORD length = left >= kEntryHeader ? Load<DWORD>(file + start + at) : 0;
        const DWORD padding = (8 - length % 8) % 8;
        if (length < kEntryHeader || length > left || padding > left - length ||
            !AllZero(file + start + at + length, padding))
            return false;
        at += length + padding;
    }
    end = start;
    return true;
}

// Nothing else before the file's content ends but padding.
bool NothingElse(const BYTE* file, DWORD end, const LoadedImage& image) {
    for (DWORD at = image.HeadersSize(); at < end; ++at) {
        bool accounted = false;
        for (WORD i = 0; !accounted && i < image.Count; ++i) {
            const IMAGE_SECTION_HEADER& s = image.Sections[i];
            accounted = at >= s.PointerToRawData && at - s.PointerToRawData < s.SizeOfRawData;
        }
        if (!accounted && file[at]) return false;
    }
    return true;
}

}  // namespace

bool IsFileOf(HMODULE module, const BYTE* file, DWORD size) {
    // A copy of the file, laid out as the loader did, is compared.
    auto* work = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED, size ? size : 1));
    if (!work) return false;
    for (DWORD i = 0; i < size; ++i) work[i] = file[i];
    const LoadedImage image(reinterpret_cast<const BYTE*>(module));
    DWORD end = 0;
    const bool same = SameHeaders(work, size, image) &&
                      Relocate(work, size, image, reinterpret_cast<Address>(image.Base) - kLinkedBase) &&
                      ResolveImports(work, size, image) && SameSections(work, size, image) &&
                      ContentEnd(file, size, image, end) && NothingElse(file, end, image);
    LocalFree(work);
    return same;
}

OwnImage ReadOwnImage(const wchar_t* path, Bytes& file, DWORD& error) {
    // Held until the process ends: reading is shared, writing, deleting and renaming are not.
    const HANDLE held = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (held == INVALID_HANDLE_VALUE) {
        error = GetLastError();
        return OwnImage::Unreadable;
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(held, &size)) {
        error = GetLastError();
        return OwnImage::Unreadable;
    }
    if (size.QuadPart <= 0 || size.QuadPart > kMostBytes) return OwnImage::NotTheImage;
    const DWORD bytes = static_cast<DWORD>(size.QuadPart);
    auto* data = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED, bytes));
    if (!data) {
        error = ERROR_NOT_ENOUGH_MEMORY;
        return OwnImage::Unreadable;
    }
    for (DWORD done = 0; done < bytes;) {
        DWORD read = 0;
        if (!ReadFile(held, data + done, bytes - done, &read, nullptr)) {
            error = GetLastError();
            return OwnImage::Unreadable;
        }
        if (read == 0) return OwnImage::NotTheImage;  // it shrank
        done += read;
    }
    if (!IsFileOf(GetModuleHandleW(nullptr), data, bytes)) return OwnImage::NotTheImage;
    file = Bytes{data, bytes};
    return OwnImage::Read;
}

Bytes CarriedSaver() {
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(IDR_CARRIED_SAVER), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
    const auto* data = static_cast<const BYTE*>(loaded ? LockResource(loaded) : nullptr);
    const DWORD size = found ? SizeofResource(nullptr, found) : 0;
    if (!data || size < 2 || data[0] != 'M' || data[1] != 'Z') return Bytes{};
    return Bytes{data, size};
}

}  // namespace vireska
