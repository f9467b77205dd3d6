#pragma once
// Easing curves: pure functions of progress t in [0, 1] with f(0) = 0 and f(1) = 1.
namespace eng {

enum class Easing { Linear, BackIn, BackOut, BounceOut, SineIn, SineOut };

float ease(Easing e, float t);

struct EasingEntry {
    Easing kind;
    const char* name;
    float (*fn)(float);
};
// Every curve with its name ("back-in", ...).
const EasingEntry* easingTable(int* count);

}  // namespace eng
