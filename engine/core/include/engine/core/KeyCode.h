#pragma once
// The engine's key codes. The device back key (Escape on desktop) is code 6. The arrows, Tab
// and Shift+Tab move the focus (Shift+Tab is a code of its own, so no listener has to track the
// shift key); Enter and Space press the focused target.

namespace eng {

enum KeyCode : int {
    kKeyNone = 0,
    kKeyBack = 6,
    kKeyMenu = 15,
    kKeyEnter = 35,
    kKeySpace = 59,
    kKeyTab = 61,
    kKeyShiftTab = 62,
    kKeyLeft = 71,
    kKeyRight = 72,
    kKeyUp = 73,
    kKeyDown = 74,
};

}  // namespace eng
