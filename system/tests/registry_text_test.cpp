// The registry's text values of every shape that a program may store, each
// read into a buffer that ends where a page the process may not touch
// begins: a read or write past its end is an access violation.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "registry_text.h"

namespace vireska {
namespace {

constexpr wchar_t kKey[] = L"Software\\VireskaTest\\RegistryText";

// `characters` wide characters whose last one ends where a PAGE_NOACCESS page begins.
class GuardedBuffer {
public:
    explicit GuardedBuffer(DWORD characters) {
        SYSTEM_INFO system;
        GetSystemInfo(&system);
        const SIZE_T page = system.dwPageSize;
        Pages = static_cast<BYTE*>(VirtualAlloc(nullptr, 2 * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD before = 0;
        if (Pages && VirtualProtect(Pages + page, page, PAGE_NOACCESS, &before))
            Text = reinterpret_cast<wchar_t*>(Pages + page) - characters;
    }
    ~GuardedBuffer() {
        if (Pages) VirtualFree(Pages, 0, MEM_RELEASE);
    }
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;
    wchar_t* Text = nullptr;

private:
    BYTE* Pages = nullptr;
};

// The text in a buffer of `capacity` characters, up to its NUL.
std::wstring Terminated(const wchar_t* text, DWORD capacity) {
    for (DWORD i = 0; i < capacity; ++i)
        if (text[i] == L'\0') return std::wstring(text, i);
    return std::wstring(text, capacity) + L" (no NUL)";
}

class RegistryTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegDeleteTreeW(HKEY_CURRENT_USER, kKey);
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE | KEY_QUERY_VALUE, nullptr,
                                  &Key, nullptr),
                  ERROR_SUCCESS);
    }
    void TearDown() override {
        RegCloseKey(Key);
        RegDeleteTreeW(HKEY_CURRENT_USER, kKey);
    }
    // Stores `bytes` bytes of `data` as they are.
    void Store(const wchar_t* name, DWORD type, const void* data, DWORD bytes) {
        ASSERT_EQ(RegSetValueExW(Key, name, 0, type, static_cast<const BYTE*>(data), bytes), ERROR_SUCCESS) << name;
    }
    HKEY Key = nullptr;
};

// The shapes a writer may give a text; each read into 12 characters, room
// for "vireska.scr" and its NUL.
TEST_F(RegistryTextTest, EveryStoredShapeIsReadInsideItsBuffer) {
    const std::wstring longer(40000, L'x');
    const DWORD kNumber = 0x00720069;  // the bytes of L"ir"
    struct Case {
        const wchar_t* shape;
        DWORD type;
        const void* data;
        DWORD bytes;
        RegistryText answer;
        const wchar_t* text;
    } cases[] = {
        {L"terminated", REG_SZ, L"vireska.scr", 24, RegistryText::Read, L"vireska.scr"},
        {L"without its NUL", REG_SZ, L"vireska.scr", 22, RegistryText::Read, L"vireska.scr"},
        {L"odd, without its NUL", REG_SZ, L"vireska.scr", 21, RegistryText::Read, L"vireska.sc"},
        {L"odd, filling the buffer", REG_SZ, L"vireska.scrx", 23, RegistryText::Read, L"vireska.scr"},
        {L"odd, one byte", REG_SZ, L"v", 1, RegistryText::Read, L""},
        {L"a NUL inside", REG_SZ, L"vir\0ka.scr", 22, RegistryText::Read, L"vir"},
        // What follows a NUL is the value's too: it must fit as well.
        {L"a NUL inside, too long after it", REG_SZ, L"vir\0eska.scr", 26, RegistryText::TooLong, L""},
        {L"a NUL first", REG_SZ, L"\0vireska", 18, RegistryText::Read, L""},
        {L"empty", REG_SZ, L"", 0, RegistryText::Read, L""},
        {L"only a NUL", REG_SZ, L"", 2, RegistryText::Read, L""},
        {L"unexpanded", REG_EXPAND_SZ, L"%Windir%\\v", 20, RegistryText::Read, L"%Windir%\\v"},
        {L"one character too long", REG_SZ, L"C:\\vireska.scr", 28, RegistryText::TooLong, L""},
        {L"12 characters without a NUL", REG_SZ, L"C:\\vireska.s", 24, RegistryText::TooLong, L""},
        {L"much longer", REG_SZ, longer.c_str(), 80000, RegistryText::TooLong, L""},
        {L"odd and much longer", REG_EXPAND_SZ, longer.c_str(), 79999, RegistryText::TooLong, L""},
        {L"a number", REG_DWORD, &kNumber, 4, RegistryText::NotText, L""},
        {L"bytes", REG_BINARY, L"vireska.scr", 24, RegistryText::NotText, L""},
        {L"several texts", REG_MULTI_SZ, L"vireska.scr\0", 26, RegistryText::NotText, L""},
        {L"bytes, much longer", REG_BINARY, longer.c_str(), 80000, RegistryText::NotText, L""},
    };
    constexpr DWORD kCapacity = 12;
    GuardedBuffer buffer(kCapacity);
    ASSERT_NE(buffer.Text, nullptr);
    for (const Case& c : cases) {
        Store(c.shape, c.type, c.data, c.bytes);
        for (DWORD i = 0; i < kCapacity; ++i) buffer.Text[i] = L'#';
        EXPECT_EQ(ReadRegistryText(Key, c.shape, buffer.Text, kCapacity), c.answer) << c.shape;
        EXPECT_EQ(Terminated(buffer.Text, kCapacity), c.text) << c.shape;
    }
    EXPECT_EQ(ReadRegistryText(Key, L"not there", buffer.Text, kCapacity), RegistryText::Missing);
    EXPECT_EQ(Terminated(buffer.Text, kCapacity), L"");
}

// A buffer of one character holds only the NUL; one of none, not even that.
TEST_F(RegistryTextTest, TheSmallestBuffers) {
    Store(L"empty", REG_SZ, L"", 0);
    Store(L"odd, one byte", REG_SZ, L"v", 1);
    Store(L"one character", REG_SZ, L"v", 2);
    struct Case {
        const wchar_t* name;
        DWORD capacity;
        RegistryText answer;
    } cases[] = {
        {L"empty", 1, RegistryText::Read},         {L"odd, one byte", 1, RegistryText::Read},
        {L"one character", 1, RegistryText::TooLong}, {L"empty", 0, RegistryText::TooLong},
        {L"one character", 0, RegistryText::TooLong},
    };
    GuardedBuffer buffer(1);
    ASSERT_NE(buffer.Text, nullptr);
    for (const Case& c : cases) {
        buffer.Text[0] = L'#';
        EXPECT_EQ(ReadRegistryText(Key, c.name, buffer.Text + 1 - c.capacity, c.capacity), c.answer)
            << c.name << " into " << c.capacity;
        EXPECT_EQ(buffer.Text[0], c.capacity == 1 ? L'\0' : L'#') << c.name << " into " << c.capacity;
    }
}

}  // namespace
}  // namespace vireska
