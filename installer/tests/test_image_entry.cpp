// The entry of the installer's code built as a library for the image check's
// test: it does nothing, as the test only looks at the loaded image.
#include <windows.h>

extern "C" BOOL WINAPI TestImageEntry(HINSTANCE, DWORD, LPVOID) { return TRUE; }
