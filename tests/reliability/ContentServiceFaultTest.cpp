// The content service misbehaving in every way the fault server knows, while the game starts:
// the start-up screens, their timing and the scene hand-overs are exactly those of a start
// against a sound service, and frames keep coming while the requests hang.
#include <gtest/gtest.h>

#include "FaultServer.h"
#include "ShellHarness.h"
#include "engine/headless/SceneDump.h"

namespace {

std::vector<std::string> startUp(FaultServer& server, const char* tag) {
    ShellHarness h(tag);
    h.start(server.url("/"));
    std::vector<std::string> shots;
    long framesBefore = eng::Director::frameCount();
    for (double t : {1.0, 2.0, 3.0, 4.7, 5.5, 6.2, 6.8, 8.0}) {
        h.advance(t - eng::EventStream::time());
        shots.push_back(eng::SceneDump::runningScene().dump());
        // Every stretch of virtual time is drawn as frames, whatever the network does.
        EXPECT_GT(eng::Director::frameCount(), framesBefore) << tag << " at " << t;
        framesBefore = eng::Director::frameCount();
    }
    // The first start's two reports reached the server before the process goes (real time: the
    // start-up runs its virtual seconds faster than the worker may connect on a busy machine).
    EXPECT_TRUE(server.waitFor(2)) << tag << ": the start-up asked the service too little";
    for (const eng::Json& e : eng::EventStream::recorded("scene")) shots.push_back(e.dump());
    return shots;
}

TEST(ContentServiceFault, StartUpIsTheSameWhateverTheServiceAnswers) {
    FaultServer sound;
    sound.answerEveryPathAs("/ok");
    const auto reference = startUp(sound, "sound");
    ASSERT_GE(reference.size(), 8u);

    for (const char* fault : {"/garbage", "/big-length", "/big-stream", "/truncated", "/drip", "/stall",
                              "/reset", "/to-file", "/loop", "/notpng"}) {
        SCOPED_TRACE(fault);
        FaultServer server;
        server.answerEveryPathAs(fault);
        const auto shots = startUp(server, fault + 1);
        ASSERT_EQ(shots.size(), reference.size());
        for (size_t i = 0; i < shots.size(); ++i) EXPECT_EQ(shots[i], reference[i]) << "step " << i;
    }
}

}  // namespace
