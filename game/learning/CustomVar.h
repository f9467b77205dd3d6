#pragma once
// Flow state that the continent chooser, the flag-learning scene and the games hand to each other
// between visits. Process-wide, never stored: every start begins with the initial values.
#include <cstdint>

class CustomVar {
  public:
    CustomVar() = delete;

    static int32_t stateBenua;    // chosen continent, 1..5
    static int32_t stateBagian;   // chosen region within stateBenua
    static int32_t jumlahNegara;  // country count of (stateBenua, stateBagian) once a region was chosen
    static int32_t jumlahBagian;  // region buttons the chooser pops up when it opens into a region view
    static bool bAni;             // one-shot: a leaving scene asks the next one for its return opening

    // Back to the values every process starts with (tests).
    static void reset();
};
