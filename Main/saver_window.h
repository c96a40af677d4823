// The full-screen saver window: borderless, black, topmost over the primary
// screen; the drawing thread draws on it; keys, buttons and quick pointer
// movement ask to close it.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "pattern.h"

namespace vireska {

// Stores the resume positions when the saver closes by itself: each look's
// step counter (see StepRunner).
using StorePosition = std::function<void(const std::vector<int32_t>& stepCounters)>;

struct SaverForm;
class PresetRotation;

// The full-screen saver: its window, and what the window reaches through
// itself (the drawing, its desk, the state of its input). It outlives the
// window, whose message loop ends when the window goes.
class FullScreenSaver {
public:
    // Draws as `looks` say (one, or one for each monitor), each from its
    // counter on; with `rotation`, which outlives it, changes to the next
    // presets as often as the rotation says.
    FullScreenSaver(std::vector<PatternSettings> looks, StorePosition store, PresetRotation* rotation = nullptr);
    ~FullScreenSaver();
    FullScreenSaver(const FullScreenSaver&) = delete;
    FullScreenSaver& operator=(const FullScreenSaver&) = delete;

    // Creates the window (owned by `owner`), with its system window made
    // before it returns; shown, it starts drawing. Returns 0 on failure.
    HWND Create(HWND owner);

private:
    std::unique_ptr<SaverForm> Form;
    HWND Window = nullptr;
};

// Four pointer events within one clock second end the saver.
class PointerCounter {
public:
    // `second` is the time of day to the second; true when the saver should close.
    bool Event(int32_t second);

private:
    int32_t MoveCount = 0;
    int32_t MoveSecond = -1;
};

}  // namespace vireska
