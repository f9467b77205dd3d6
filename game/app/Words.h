#pragma once
// Every word the game writes on screen, in the run's language. The game's texts are written in
// the code as they read in Indonesian (or as they were first written); Words::tr looks each up in
// the word catalogue of the language (po/<code>.po, compiled to locale/<code>.mo in the asset
// tree) and gives the text itself where the catalogue has no translation, so a missing catalogue
// shows the written words, never an empty label. A language's catalogue is read the first time
// one of its words is asked for and kept for the run.
//
// Texts are marked with Words::tr("...") (or Words::trc("context", "...") where the same words
// need two translations) so that the template po/kipra.pot can be extracted from the sources.
#include <map>
#include <string>

#include "engine/platform/MessageCatalog.h"

class Words {
  public:
    // In the run's language (GlobalVar::language), or in the one given.
    static std::string tr(const std::string& text);
    static std::string tr(const std::string& text, int language);
    static std::string trc(const char* context, const std::string& text);
    static std::string trc(const char* context, const std::string& text, int language);
    // Forgets every catalogue read (tests; a changed asset root).
    static void reset();

  private:
    static const eng::MessageCatalog& catalog(int language);
    static std::map<int, eng::MessageCatalog> catalogs_;
};
