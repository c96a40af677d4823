// The entry of the installer's code built as a library for the image check's
// test: it does nothing, as the test only looks at the loaded image. The
// table below holds addresses, which the loader moves with the library: the
// installer's 64-bit code has none of its own (it reaches its data relative
// to the instruction), and the test needs some to see them moved.
#include <windows.h>

extern "C" BOOL WINAPI TestImageEntry(HINSTANCE, DWORD, LPVOID) { return TRUE; }

extern "C" __declspec(dllexport) const void* const TestImageAddresses[] = {reinterpret_cast<const void*>(&TestImageEntry),
                                                                           &TestImageAddresses};
