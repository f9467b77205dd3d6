// A window's start in pieces: the backend's own start-up pieces, the application's, its
// onStart() and the frame loop, each handed to the step runner when one is set (a browser page
// runs each in a task of its own), one after another at once when none is.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DriverFixture.h"
#include "engine/core/Director.h"

using namespace eng;

namespace {

std::vector<std::string> order;

// A window backend whose start leaves `pieces` pieces for prepareStep(); `failAt` (1-based) makes
// that piece fail.
class PiecedBackend : public Backend {
  public:
    PiecedBackend(int pieces, int failAt) : pieces_(pieces), failAt_(failAt) {}
    const char* name() const override { return "pieced"; }
    Size windowSize() const override { return Size(1024, 768); }
    Prepared prepareStep() override {
        ++done_;
        order.push_back("backend piece " + std::to_string(done_));
        if (done_ == failAt_) return Prepared::Failed;
        return done_ < pieces_ ? Prepared::More : Prepared::Done;
    }
    int run() override {
        order.push_back("loop");
        return 5;
    }

  private:
    int pieces_, failAt_, done_ = 0;
};

class PiecedApp : public Application {
  public:
    PiecedApp() { order.push_back("app made"); }
    std::vector<std::function<void()>> startPieces() override {
        return {[] { order.push_back("app piece a"); }, [] { order.push_back("app piece b"); }};
    }
    bool onStart() override {
        order.push_back("onStart");
        return true;
    }
};

int launchWindow(int pieces, int failAt) {
    Launcher::setDesktopFactory([pieces, failAt](const LaunchOptions&) -> std::unique_ptr<Backend> {
        order.push_back("window");
        return std::make_unique<PiecedBackend>(pieces, failAt);
    });
    static char prog[] = "kipra-bendera";
    char* argv[] = {prog, nullptr};
    testing::internal::CaptureStderr();
    const int code = Launcher::main(1, argv, [] { return std::make_unique<PiecedApp>(); });
    testing::internal::GetCapturedStderr();
    return code;
}

const std::vector<std::string> kWholeStart = {"window",      "backend piece 1", "backend piece 2",
                                              "backend piece 3", "app made",    "app piece a",
                                              "app piece b", "onStart",         "loop"};

}  // namespace

class LauncherPieces : public DriverFixture {
  protected:
    void SetUp() override {
        DriverFixture::SetUp();
        order.clear();
    }
};

TEST_F(LauncherPieces, WithAStepRunnerMainReturnsAtOnceAndEachPieceRunsInATaskOfItsOwn) {
    std::deque<std::function<void()>> tasks;
    Launcher::setStepRunner([&](std::function<void()> piece) { tasks.push_back(std::move(piece)); });
    EXPECT_EQ(launchWindow(3, 0), 0);
    // Only the window exists when main() returns; the rest waits for the host's tasks.
    EXPECT_EQ(order, std::vector<std::string>{"window"});
    std::vector<std::string> perTask;
    while (!tasks.empty()) {
        const size_t before = order.size();
        auto piece = std::move(tasks.front());
        tasks.pop_front();
        piece();
        // One piece of work a task (the step that makes the app makes nothing else).
        ASSERT_LE(order.size() - before, 1u) << "a task ran more than one piece";
        if (order.size() > before) perTask.push_back(order.back());
    }
    EXPECT_EQ(order, kWholeStart);
    EXPECT_EQ(perTask.size(), kWholeStart.size() - 1);
}

TEST_F(LauncherPieces, WithoutAStepRunnerTheWholeRunHappensInsideMain) {
    EXPECT_EQ(launchWindow(3, 0), 5);  // the loop's own exit status
    EXPECT_EQ(order, kWholeStart);
}

TEST_F(LauncherPieces, ABackendPieceThatFailsEndsTheRunBeforeTheApplication) {
    EXPECT_EQ(launchWindow(3, 2), 1);
    EXPECT_EQ(order, (std::vector<std::string>{"window", "backend piece 1", "backend piece 2"}));
    EXPECT_EQ(Director::backend(), nullptr);
}
