// The names of the program's windows, which other instances of the program
// look for: a second start finds the running saver by them, "Terminate" the
// running wallpaper.
#pragma once

namespace vireska {

// The full-screen saver window.
inline constexpr char kSaverClass[] = "TSForm";
inline constexpr char kSaverTitle[] = "VireskaSForm";
// The preview's and the wallpaper's host window.
inline constexpr char kHostClass[] = "ClVireskaPreview";
inline constexpr char kHostTitle[] = "WndVireskaSaver";

}  // namespace vireska
