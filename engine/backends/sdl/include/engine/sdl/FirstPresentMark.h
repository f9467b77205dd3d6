#pragma once
// For the start-up benchmark: when KB_FIRST_PRESENT_FILE names a file, the window writes the
// moment of its first present there (CLOCK_MONOTONIC in nanoseconds), so a program that started
// the game can tell how long the window took to show anything. The bare window program in
// bench/desktop writes the same mark for the same comparison.
namespace eng {

class FirstPresentMark {
  public:
    FirstPresentMark() = delete;
    // Writes the mark when the variable is set; otherwise does nothing.
    static void write();
};

}  // namespace eng
