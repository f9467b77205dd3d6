// How one question of the quick flag quiz is made and shown.
#include <cstdio>
#include <string>

#include "app/GlobalVar.h"
#include "app/SceneFramework.h"
#include "app/Words.h"
#include "engine/core/Actions.h"
#include "engine/core/Label.h"
#include "engine/core/Sprite.h"
#include "games/GameNodes.h"
#include "games/GameRandom.h"
#include "games/SceneTebakCepat.h"
#include "learning/CountryNames.h"

namespace {

// Equality compares all three numbers, which the duplicate checks in resetSoal rely on: country 1
// of one region differs from country 1 of another.
struct Negara {
    int benua, bagian, n;
    bool operator==(const Negara&) const = default;
};

// Where the three flags stand, left to right.
constexpr float kFlagX[3] = {164, 512, 860};
constexpr float kFlagY = 450;

}  // namespace

// The draws must stay within the region counts that the rows of kRange in randomNegara hold. An
// unknown continent gives 0, which randomNegara turns into country 1.
int SceneTebakCepat::randomBagian(int benua) {
    switch (benua) {
        case 1:
            return GameRandom::fromOne(2);
        case 2:
            return GameRandom::fromOne(3);
        case 3:
        case 4:
        case 5:
            return GameRandom::fromOne(5);
        default:
            return 0;
    }
}

int SceneTebakCepat::randomNegara(int benua, int bagian) {
    // Every country of the region, as the catalogue counts them: a table of its own once drew
    // Asia's fifth region from 15 of its 16 countries, and its last country was never asked.
    const int n = CountryCatalogue::jumlahNegara(benua, bagian);
    if (n <= 0) return 1;
    return GameRandom::fromOne(n);
}

void SceneTebakCepat::inisialTxt(int benua, int bagian) {
    CountryCatalogue::isiNamaKuis(benua, bagian, namaNegara, GlobalVar::language);
}

std::string SceneTebakCepat::pertanyaan(const std::string& nama, int language) {
    // The name goes where the translation puts "%s" (word order differs between languages).
    std::string question = Words::tr("Manakah bendera negara %s?", language);
    const size_t at = question.find("%s");
    if (at != std::string::npos) question.replace(at, 2, nama);
    return question;
}

void SceneTebakCepat::resetSoal() {
    auto draw = [this] {
        Negara c;
        c.benua = GameRandom::fromOne(5);
        c.bagian = randomBagian(c.benua);
        c.n = randomNegara(c.benua, c.bagian);
        return c;
    };
    const Negara a = draw();
    // Only an equal triple is drawn again, and only its country: the region (1, 1) has a single
    // country, so a fixed replacement takes its place there.
    Negara b = draw();
    while (b == a) {
        if (b == Negara{1, 1, 1})
            b = {1, 2, 1};
        else
            b.n = randomNegara(b.benua, b.bagian);
    }
    Negara c = draw();
    while (c == a || c == b) {
        if (c == Negara{1, 1, 1})
            c = {2, 1, 1};
        else
            c.n = randomNegara(c.benua, c.bagian);
    }
    correctPosition = GameRandom::fromOne(3);

    char path[3][40];
    const Negara* by[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i)
        std::snprintf(path[i], sizeof path[i], "gfx/Bendera/%d/%d/%d.png", by[i]->benua, by[i]->bagian,
                      by[i]->n);
    answerBenua = a.benua;
    answerBagian = a.bagian;
    answerNegara = a.n;

    eng::Sprite* sa = GameNodes::spriteAt(path[0]);
    eng::Sprite* sb = GameNodes::spriteAt(path[1]);
    eng::Sprite* sc = GameNodes::spriteAt(path[2]);
    // Left, middle, right for each place of the right answer.
    eng::Sprite* order[3] = {sa, sb, sc};
    if (correctPosition == 2) {
        order[0] = sc;
        order[1] = sa;
        order[2] = sb;
    } else if (correctPosition == 3) {
        order[0] = sb;
        order[1] = sc;
        order[2] = sa;
    }
    for (int i = 0; i < 3; ++i) {
        order[i]->setTag(i + 1);
        order[i]->setPosition(kFlagX[i], kFlagY);
        order[i]->setScale(0);
        order[i]->setFocusTarget(true);
    }

    inisialTxt(a.benua, a.bagian);
    const char* nama = a.n >= 1 && a.n <= CountryCatalogue::kMaxNegara ? namaNegara[a.n - 1] : nullptr;
    const std::string question = pertanyaan(nama ? nama : "", GlobalVar::language);

    voiceBenua = a.benua;
    voiceBagian = a.bagian;
    voiceNegara = a.n;
    runAction(
        eng::Sequence::create({eng::Call::create([this](eng::Node*) { sQuest(); }), eng::Delay::create(2.8f),
                               eng::Call::create([this](eng::Node*) { sBendera(); })}));
    labelQuestion->setText(question);
    if (!questionBox->isVisible()) questionBox->setVisible(true);

    for (int tag = 1; tag <= 3; ++tag)
        if (eng::Node* old = childByTag(tag)) removeChild(old);
    for (eng::Sprite* s : order) addChild(s);
    // A key player's focus goes to the middle flag of every new question, never to Back: the
    // flag it was on has just gone, and Back would be the nearest button left.
    if (eng::FocusManager* focus = SceneFramework::focusOf(this)) focus->focusWhenReady(order[1]);

    for (int i = 0; i < 2; ++i) order[i]->runAction(eng::ScaleTo::create(0.3f, 0.5f));
    order[2]->runAction(eng::Sequence::create(
        {eng::ScaleTo::create(0.3f, 0.5f), eng::Call::create([this](eng::Node*) { isBolehKlikFinish(); })}));

    questionBox->setRotationSkewX(270);
    questionBox->runAction(eng::Ease::sineOut(eng::RotateBy::create(0.3f, 90, 0)));
}
