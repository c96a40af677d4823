// The check by which the installer knows that the program file it read is
// the image that runs, against the system's own loader: the installer's code
// and resources built as a library are loaded at another base than they were
// linked for (the test takes that base first), as Windows moves every
// program; its file is the image, and no file that differs from it is, nor
// one linked for another base with its addresses moved to match, also where
// the loader notes in the image's header where it put it, as Windows does.
// Usage: installer_image_tests TEST_INSTALLER_IMAGE.DLL [gtest flags]
#include <windows.h>
#include <wintrust.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "own_image.h"
#include "saver_harness.h"

namespace vireska {
namespace {

std::string Library;

// The parts of a program file that a change is made in, found through the
// platform's own description of the format.
struct FileLayout {
    const std::string& File;
    static const IMAGE_NT_HEADERS* NtOf(const char* image) {
        const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
        return reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
    }
    const IMAGE_NT_HEADERS* Nt() const { return NtOf(File.data()); }
    const IMAGE_SECTION_HEADER* Section(const char* name) const {
        const IMAGE_SECTION_HEADER* s = IMAGE_FIRST_SECTION(Nt());
        for (WORD i = 0; i < Nt()->FileHeader.NumberOfSections; ++i)
            if (std::string(reinterpret_cast<const char*>(s[i].Name), 0, 8).c_str() == std::string(name)) return &s[i];
        return nullptr;
    }
    // The file offset of an address of the image, in the section that holds it.
    size_t Offset(DWORD rva) const {
        const IMAGE_SECTION_HEADER* s = IMAGE_FIRST_SECTION(Nt());
        for (WORD i = 0; i < Nt()->FileHeader.NumberOfSections; ++i)
            if (rva >= s[i].VirtualAddress && rva < s[i].VirtualAddress + s[i].SizeOfRawData)
                return s[i].PointerToRawData + (rva - s[i].VirtualAddress);
        return std::string::npos;
    }
    // Where the addresses that the loader moves lie in the file.
    std::vector<size_t> MovedAddresses() const {
        std::vector<size_t> found;
        const IMAGE_DATA_DIRECTORY& d = Nt()->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_BASERELOC];
        for (DWORD at = 0; at < d.Size;) {
            const auto* block =
                reinterpret_cast<const IMAGE_BASE_RELOCATION*>(File.data() + Offset(d.VirtualAddress + at));
            const auto* entries = reinterpret_cast<const WORD*>(block + 1);
            for (DWORD i = 0; i < (block->SizeOfBlock - sizeof *block) / sizeof(WORD); ++i)
                if (entries[i] >> 12 != IMAGE_REL_BASED_ABSOLUTE)
                    found.push_back(Offset(block->VirtualAddress + (entries[i] & 0xFFF)));
            at += block->SizeOfBlock;
        }
        return found;
    }
    // Where the first import slot lies, which the loader fills in.
    size_t FirstImportSlot() const {
        const IMAGE_DATA_DIRECTORY& d = Nt()->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        const auto* import = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(File.data() + Offset(d.VirtualAddress));
        return Offset(import->FirstThunk);
    }
};

// The file as if linked for a base `by` bytes further, its addresses moved
// to match: all but its base is as the loader would make of it there.
std::string MovedBy(const std::string& file, ULONG_PTR by) {
    std::string moved = file;
    const FileLayout layout{moved};
    auto* base = const_cast<ULONG_PTR*>(&layout.Nt()->OptionalHeader.ImageBase);
    *base += by;
    for (size_t at : layout.MovedAddresses()) {
        ULONG_PTR address;
        std::memcpy(&address, &moved[at], sizeof address);
        address += by;
        std::memcpy(&moved[at], &address, sizeof address);
    }
    return moved;
}

// Loads a library at another base than it was linked for, as Windows moves
// every program: its base taken first, the system has to load it elsewhere
// and move its addresses. (The test program itself may hold that base.)
HMODULE LoadMoved(const std::string& path, const std::string& file) {
    void* linkedBase = reinterpret_cast<void*>(FileLayout{file}.Nt()->OptionalHeader.ImageBase);
    VirtualAlloc(linkedBase, 0x10000, MEM_RESERVE, PAGE_NOACCESS);
    const HMODULE module = LoadLibraryA(path.c_str());
    EXPECT_NE(module, nullptr) << path << ": error " << GetLastError();
    EXPECT_NE(static_cast<void*>(module), linkedBase) << "the system moved it";
    return static_cast<void*>(module) == linkedBase ? nullptr : module;
}

// Notes in the loaded header where the image lies, as Windows' loader does.
bool NoteLoadAddress(HMODULE module) {
    auto* nt = const_cast<IMAGE_NT_HEADERS*>(FileLayout::NtOf(reinterpret_cast<const char*>(module)));
    ULONG_PTR* base = &nt->OptionalHeader.ImageBase;
    DWORD was = 0;
    if (!VirtualProtect(base, sizeof *base, PAGE_READWRITE, &was)) return false;
    *base = reinterpret_cast<ULONG_PTR>(module);
    return VirtualProtect(base, sizeof *base, was, &was) != 0;
}

bool Check(HMODULE module, const std::string& bytes) {
    return IsFileOf(module, reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()));
}

TEST(OwnImage, TheFileOfALibraryTheSystemMovedIsItsImageAndNoOtherFileIs) {
    const std::string file = e2e::ReadFileBytes(Library);
    ASSERT_GT(file.size(), 4096u);
    const FileLayout layout{file};
    const HMODULE module = LoadMoved(Library, file);
    ASSERT_NE(module, nullptr);

    const IMAGE_SECTION_HEADER* code = layout.Section(".text");
    const IMAGE_SECTION_HEADER* resources = layout.Section(".rsrc");
    ASSERT_TRUE(code && resources);
    const IMAGE_SECTION_HEADER* padded = nullptr;  // a section whose room in the file ends in padding
    for (WORD i = 0; i < layout.Nt()->FileHeader.NumberOfSections && !padded; ++i)
        if (IMAGE_FIRST_SECTION(layout.Nt())[i].Misc.VirtualSize < IMAGE_FIRST_SECTION(layout.Nt())[i].SizeOfRawData)
            padded = &IMAGE_FIRST_SECTION(layout.Nt())[i];
    ASSERT_NE(padded, nullptr);
    const auto flip = [](size_t at) { return [at](std::string& f) { f[at] = static_cast<char>(f[at] ^ 0x10); }; };
    struct Case {
        const char* name;
        std::function<void(std::string&)> change;
    } cases[] = {
        {"a byte of its code", flip(code->PointerToRawData + code->Misc.VirtualSize / 2)},
        {"a byte of its resources", flip(resources->PointerToRawData + resources->Misc.VirtualSize - 1)},
        {"an address that the system moves", flip(layout.MovedAddresses().front())},
        {"an import slot", flip(layout.FirstImportSlot())},
        {"the base it was linked for", flip(reinterpret_cast<const char*>(&layout.Nt()->OptionalHeader.ImageBase) -
                                            file.data() + 2)},
        {"a byte of the padding in its headers", flip(layout.Nt()->OptionalHeader.SizeOfHeaders - 1)},
        {"a byte of the padding after a section", flip(padded->PointerToRawData + padded->SizeOfRawData - 1)},
        {"a byte more at its end", [](std::string& f) { f += 'x'; }},
        {"its last byte less", [](std::string& f) { f.pop_back(); }},
        {"cut after its headers", [&](std::string& f) { f.resize(layout.Nt()->OptionalHeader.SizeOfHeaders); }},
        // Linked for another base, its addresses moved to match: the rest
        // would pass where the loader notes where the image lies.
        {"moved to another base", [](std::string& f) { f = MovedBy(f, 0x10000); }},
        {"moved to a base the loader refuses", [](std::string& f) { f = MovedBy(f, 0x1000); }},
    };
    // As the loader left it, then with the address it lies at noted in its
    // header, as Windows notes it.
    for (bool noted : {false, true}) {
        const std::string state = noted ? " (load address noted)" : " (as loaded)";
        if (noted) {
            ASSERT_TRUE(NoteLoadAddress(module));
        }
        EXPECT_TRUE(Check(module, file)) << "its own file" << state;
        for (const Case& c : cases) {
            std::string changed = file;
            c.change(changed);
            ASSERT_NE(changed, file) << c.name;
            EXPECT_FALSE(Check(module, changed)) << c.name << state;
            // The check works on a copy of the file: it must not write past the copy's end.
            EXPECT_TRUE(HeapValidate(GetProcessHeap(), 0, nullptr)) << "the process's heap after " << c.name;
        }
    }
    FreeLibrary(module);
}

// A release may carry a signature: a certificate table at the end of the
// file, which the loader does not map. Signed as a signing tool leaves it
// (zeros up to an 8-byte boundary, then WIN_CERTIFICATE entries, each with
// zeros up to the next boundary, named in the headers), the file is the
// image; a table that is not whole entries, or anything after it, is not.
TEST(OwnImage, ASignedFileIsItsImageOnlyWithAWholeCertificateTableAtItsEnd) {
    std::string file = e2e::ReadFileBytes(Library);
    ASSERT_GT(file.size(), 4096u);
    file.resize((file.size() + 7) / 8 * 8, '\0');
    const size_t table = file.size();
    const std::string content = "the signature's bytes";
    WIN_CERTIFICATE entry{};
    const size_t header = offsetof(WIN_CERTIFICATE, bCertificate);
    entry.dwLength = static_cast<DWORD>(header + content.size());
    entry.wRevision = WIN_CERT_REVISION_2_0;
    entry.wCertificateType = WIN_CERT_TYPE_PKCS_SIGNED_DATA;
    file.append(reinterpret_cast<const char*>(&entry), header);
    file += content;
    const size_t padding = file.size();
    file.resize((file.size() + 7) / 8 * 8, '\0');
    ASSERT_GT(file.size(), padding) << "the entry's length is not a multiple of 8: zeros follow it";
    IMAGE_DATA_DIRECTORY& directory = const_cast<IMAGE_NT_HEADERS*>(FileLayout{file}.Nt())
                                          ->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_SECURITY];
    directory.VirtualAddress = static_cast<DWORD>(table);
    directory.Size = static_cast<DWORD>(file.size() - table);

    char temp[MAX_PATH] = {};
    GetTempPathA(sizeof temp, temp);
    const std::string path =
        std::string(temp) + "vireska-signed-image-" + std::to_string(GetCurrentProcessId()) + ".dll";
    std::ofstream(path, std::ios::binary) << file;
    const HMODULE module = LoadMoved(path, file);
    ASSERT_NE(module, nullptr);
    ASSERT_TRUE(NoteLoadAddress(module));
    EXPECT_TRUE(Check(module, file)) << "the signed file";

    const auto setLength = [table](DWORD length) {
        return [table, length](std::string& f) { std::memcpy(&f[table], &length, sizeof length); };
    };
    struct Case {
        const char* name;
        std::function<void(std::string&)> change;
    } cases[] = {
        {"a byte of the zeros after its entry", [padding](std::string& f) { f[padding] = 1; }},
        {"an entry longer than the table", setLength(entry.dwLength + 8)},
        {"an entry shorter than its own header", setLength(4)},
        {"an entry that leaves the rest of the table over",
         [&](std::string& f) {
             setLength(static_cast<DWORD>(header))(f);
             std::fill(f.begin() + table + header, f.end(), '\0');
         }},
        {"a zero byte after the table", [](std::string& f) { f += '\0'; }},
        {"a byte after the table", [](std::string& f) { f += 'x'; }},
    };
    for (const Case& c : cases) {
        std::string changed = file;
        c.change(changed);
        ASSERT_NE(changed, file) << c.name;
        EXPECT_FALSE(Check(module, changed)) << c.name;
    }
    FreeLibrary(module);
    DeleteFileA(path.c_str());
}

}  // namespace
}  // namespace vireska

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s TEST_INSTALLER_IMAGE.DLL\n", argv[0]);
        return 2;
    }
    vireska::Library = vireska::e2e::WindowsPath(argv[1]);
    return RUN_ALL_TESTS();
}
