#pragma once
// The engine's key codes. The device back key (Escape on desktop) is code 6.

namespace eng {

enum KeyCode : int {
    kKeyNone = 0,
    kKeyBack = 6,
    kKeyMenu = 15,
    kKeyEnter = 35,
    kKeySpace = 59,
};

}  // namespace eng
