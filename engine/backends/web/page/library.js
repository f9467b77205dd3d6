// Helpers of Emscripten's library that SDL's audio code calls by name from its inline
// JavaScript, where the linker cannot see the use: naming them as dependencies of a function
// the backend calls keeps them in the output.
mergeInto(LibraryManager.library, {
  kb_keep_sdl_helpers__deps: ["$autoResumeAudioContext", "$dynCall"],
  kb_keep_sdl_helpers: function () {},
});
