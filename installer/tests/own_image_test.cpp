// The check by which the installer knows that the program file it read is
// the image that runs, against the system's own loader: the installer's code
// and resources built as a library are loaded at another base than they were
// linked for (the test takes that base first), as Windows moves every
// program; its file is the image, and no file that differs from it is.
// Usage: installer_image_tests TEST_INSTALLER_IMAGE.DLL [gtest flags]
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "own_image.h"
#include "saver_harness.h"

namespace vireska {
namespace {

std::string Library;

// The parts of a program file that a change is made in, found through the
// platform's own description of the format.
struct FileLayout {
    const std::string& File;
    const IMAGE_NT_HEADERS* Nt() const {
        const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(File.data());
        return reinterpret_cast<const IMAGE_NT_HEADERS*>(File.data() + dos->e_lfanew);
    }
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
    // Where the first address that the loader moves lies in the file.
    size_t FirstMovedAddress() const {
        const IMAGE_DATA_DIRECTORY& d = Nt()->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_BASERELOC];
        const auto* block = reinterpret_cast<const IMAGE_BASE_RELOCATION*>(File.data() + Offset(d.VirtualAddress));
        const auto* entries = reinterpret_cast<const WORD*>(block + 1);
        return Offset(block->VirtualAddress + (entries[0] & 0xFFF));
    }
    // Where the first import slot lies, which the loader fills in.
    size_t FirstImportSlot() const {
        const IMAGE_DATA_DIRECTORY& d = Nt()->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        const auto* import = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(File.data() + Offset(d.VirtualAddress));
        return Offset(import->FirstThunk);
    }
};

TEST(OwnImage, TheFileOfALibraryTheSystemMovedIsItsImageAndNoOtherFileIs) {
    const std::string file = e2e::ReadFileBytes(Library);
    ASSERT_GT(file.size(), 4096u);
    const FileLayout layout{file};
    // Its base taken first, the system has to load it elsewhere and move its addresses.
    void* linkedBase = reinterpret_cast<void*>(layout.Nt()->OptionalHeader.ImageBase);
    ASSERT_NE(VirtualAlloc(linkedBase, 0x10000, MEM_RESERVE, PAGE_NOACCESS), nullptr);
    const HMODULE module = LoadLibraryA(Library.c_str());
    ASSERT_NE(module, nullptr) << GetLastError();
    ASSERT_NE(static_cast<void*>(module), linkedBase) << "the system moved it";
    const auto check = [&](const std::string& bytes) {
        return IsFileOf(module, reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()));
    };
    EXPECT_TRUE(check(file)) << "its own file";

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
        {"an address that the system moves", flip(layout.FirstMovedAddress())},
        {"an import slot", flip(layout.FirstImportSlot())},
        {"the base it was linked for", flip(reinterpret_cast<const char*>(&layout.Nt()->OptionalHeader.ImageBase) -
                                            file.data() + 2)},
        {"a byte of the padding in its headers", flip(layout.Nt()->OptionalHeader.SizeOfHeaders - 1)},
        {"a byte of the padding after a section", flip(padded->PointerToRawData + padded->SizeOfRawData - 1)},
        {"a byte more at its end", [](std::string& f) { f += 'x'; }},
        {"its last byte less", [](std::string& f) { f.pop_back(); }},
        {"cut after its headers", [&](std::string& f) { f.resize(layout.Nt()->OptionalHeader.SizeOfHeaders); }},
    };
    for (const Case& c : cases) {
        std::string changed = file;
        c.change(changed);
        ASSERT_NE(changed, file) << c.name;
        EXPECT_FALSE(check(changed)) << c.name;
        // The check works on a copy of the file: it must not write past the copy's end.
        EXPECT_TRUE(HeapValidate(GetProcessHeap(), 0, nullptr)) << "the process's heap after " << c.name;
    }
    FreeLibrary(module);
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
