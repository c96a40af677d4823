// An exception that nobody catches ends the program at once. The runtime's
// own handler for it would first print the exception's type to a console
// that a program of windows does not have, and brings a demangler of some
// 45 KB into the program for that.
#include <cstdlib>

namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
