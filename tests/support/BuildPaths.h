#pragma once
// Files of the build and of the sources that test and benchmark programs read. Each program
// defines the ones it uses in a source CMake generates for it (kb_build_paths, in
// cmake/BuildPaths.cmake), so that no other object of the program names a folder of the
// checkout: those objects are then the same in every checkout and come from the compiler cache.
// A name a program did not ask for is a link error.
namespace buildpaths {

extern const char assetDir[];            // the built asset tree (build/assets)
extern const char gameBinary[];          // the game program, kipra-bendera
extern const char catalogueDir[];        // assets/catalogue in the sources
extern const char hostJar[];             // the desktop Java host
extern const char hostTestJar[];         // the recording Java host of the tests
extern const char jvmDriver[];           // the launcher with --jvm-host (tests/bridge)
extern const char probeJar[];            // the JNI suite's probe classes
extern const char benchJar[];            // the JNI benchmark's target class
extern const char desktopShotDir[];      // where the desktop screenshot test writes its picture
extern const char wordsCatalogue[];      // the message catalogue compiled from a fixture
extern const char settingsCrashChild[];  // the program killed while it writes its settings
extern const char httpExitChild[];       // the program that exits during HTTPS transfers
extern const char goodModule[];          // a loadable module
extern const char needsGoneModule[];     // a module linking a library on no search path
extern const char retryExitChild[];      // the program that exits while the catalogue retries
extern const char jsonCases[];           // the reader's own JSON cases
extern const char jsonTestSuite[];       // the JSON parsing test suite's cases
extern const char learningScript[];      // the learning mode's driver script (tests/e2e)
extern const char farewellScript[];      // the farewell's driver script (tests/parents)

}  // namespace buildpaths
