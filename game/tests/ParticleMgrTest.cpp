// The board's particle manager and the loading of the game's named
// emitters from a data folder the test writes (the working folder while it
// runs), on the main thread and on a worker.
#include "EmitterDesc.h"
#include "GameBench.h"
#include "ParticleDesc.h"
#include "ParticleParser.h"
#include "effects/ParticleEmitters.h"
#include "effects/ParticleMgr.h"
#include "play/Board.h"
#include "play/GameHelpers.h"

#include "app/LarkAppBase.h"
#include "app/MainThreadJobQueue.h"
#include "core/OakException.h"
#include "graphics/MemoryImage.h"
#include "imagecodecs/DecodedImageTransfer.h"
#include "imagecodecs/ImageLoader.h"
#include "tests/support/TestFolder.h"
#include "tests/support/WorkingFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace Lark;

namespace
{

// A complete file: one particle description with an image, and the three emitters the loader looks
// up, each drawing that description as p1.
const char* const kAllThree = "<ParticleSystem>\n"
                              "<ParticleDesc id=\"spark\" image=\"spark.png\" Life=\"3\" Number=\"100\"/>\n"
                              "<EmitterDesc id=\"Explosion\" p1=\"spark\"/>\n"
                              "<EmitterDesc id=\"FlashGordon\" p1=\"spark\"/>\n"
                              "<EmitterDesc id=\"FlashGordonLite\" p1=\"spark\"/>\n"
                              "</ParticleSystem>\n";
// Lacks the Lite emitter. Loaded, it raises the missing-emitter box; placed in the other art
// folder, it catches a load that reads the wrong folder.
const char* const kWithoutLite = "<ParticleSystem>\n"
                                 "<ParticleDesc id=\"spark\" image=\"spark.png\"/>\n"
                                 "<EmitterDesc id=\"Explosion\" p1=\"spark\"/>\n"
                                 "<EmitterDesc id=\"FlashGordon\" p1=\"spark\"/>\n"
                                 "</ParticleSystem>\n";

// An application whose message boxes answer through the test, which also
// learns the thread that showed them.
class BoxApp : public LarkAppBase
{
public:
    // One shown box, as MsgBox received it, plus the calling thread so a test can check which
    // thread asked.
    struct Box
    {
        std::string mText;
        std::string mTitle;
        int mButtons;
        std::thread::id mThread;
    };

    // Records every box and returns mAnswer's result, or 1 when no answer is set; the answer runs
    // before MsgBox returns, so it can rewrite files the loader reads next.
    int MsgBox(const LarkString& text, const LarkString& title, int buttonSet) override
    {
        mBoxes.push_back({text.ToUTF8(), title.ToUTF8(), buttonSet, std::this_thread::get_id()});
        return mAnswer ? mAnswer() : 1;
    }

    std::vector<Box> mBoxes;
    std::function<int()> mAnswer;
};

// Each test loads from a fresh test folder made the working folder, with a white spark image under
// both art folders; the particles file is written by the test itself.
class ParticleLoading : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Relative paths such as images/particle/... resolve against the test folder for as long
        // as this object lives.
        mWorking = std::make_unique<WorkingFolder>(mFolder.Path());
        // Both art folders need the image, since SetImageFolderPrefix may point the loader at
        // either one.
        for (const char* prefix : {"", "res_800/"})
            WriteSpark(std::string(prefix) + "images/particle/spark.png");
    }

    void TearDown() override
    {
        // The descriptions hold shared images of the application.
        UnloadParticleEmitters();
        // The prefix outlives a test, so it goes back to the default, full-size art folder.
        SetImageFolderPrefix("");
    }

    // Writes a 4 x 4 opaque white PNG at name inside the test folder.
    void WriteSpark(const std::string& name)
    {
        MemoryImage image;
        image.Create(4, 4);
        uint32_t* bits = image.GetBits();
        for (int i = 0; i < 16; ++i)
            bits[i] = 0xFFFFFFFF;
        image.BitsChanged();
        mFolder.Write(name, "");
        // A fatal assertion in a helper only returns from the helper; the calling test keeps
        // running with the failure recorded.
        ASSERT_TRUE(ImageLib::WriteMemoryImagePNG(image, mFolder.Path(name)));
    }

    // An empty prefix writes the file for the full-size art.
    void WriteParticles(const std::string& text, const std::string& prefix = "")
    {
        mFolder.Write(prefix + "images/particle/Particles.xml", text);
    }

    TestFolder mFolder;
    std::unique_ptr<WorkingFolder> mWorking;
    BoxApp mApp;
};

TEST_F(ParticleLoading, ImagePathFollowsTheArtFolder)
{
    // ImagePath puts the current prefix and images/ in front of the name; an empty name yields the
    // folder itself with its trailing slash.
    EXPECT_EQ(ImagePath("particle/Particles.xml"), "images/particle/Particles.xml");
    SetImageFolderPrefix("res_800/");
    EXPECT_EQ(ImagePath("particle/Particles.xml"), "res_800/images/particle/Particles.xml");
    EXPECT_EQ(ImagePath(""), "res_800/images/");
}

TEST_F(ParticleLoading, TheThreeEmittersResolveUnderEitherArtFolder)
{
    for (const char* prefix : {"", "res_800/"})
    {
        SetImageFolderPrefix(prefix);
        // Only the folder of this art resolution holds a complete file.
        WriteParticles(kAllThree, prefix);
        // The incomplete file goes to the other folder, so reading the wrong folder would show a
        // box and fail the next check.
        WriteParticles(kWithoutLite, std::string(prefix).empty() ? "res_800/" : "");
        LoadParticleEmitters();
        EXPECT_TRUE(mApp.mBoxes.empty()) << prefix;
        ASSERT_NE(gExplosionEmitter, nullptr) << prefix;
        ASSERT_NE(gFlashGordonEmitter, nullptr);
        ASSERT_NE(gFlashGordonLiteEmitter, nullptr);
        EXPECT_EQ(gExplosionEmitter->GetName(), "Explosion");
        EXPECT_EQ(gFlashGordonEmitter->GetName(), "FlashGordon");
        EXPECT_EQ(gFlashGordonLiteEmitter->GetName(), "FlashGordonLite");
        // LookupEmitter hands back the same object the global points to, not a copy of it.
        EXPECT_EQ(gExplosionEmitter, LookupEmitter("Explosion"));
        EXPECT_NE(gExplosionEmitter->GetParticleDesc(0)->GetImage(), nullptr);
        UnloadParticleEmitters();
        // Unloading sets the global pointers back to null.
        EXPECT_EQ(gExplosionEmitter, nullptr);
    }
    // Once unloaded, a lookup by name throws rather than returning null.
    EXPECT_THROW(LookupEmitter("Explosion"), OakException);
}

// A file without FlashGordonLite stops loading with the box; Retry after
// the file was mended goes on.
TEST_F(ParticleLoading, MissingEmitterAsksThenRetries)
{
    WriteParticles(kWithoutLite);
    // Mends the file while the box is open, so the retry reads all three emitters and no second
    // box follows.
    mApp.mAnswer = [this]
    {
        WriteParticles(kAllThree);
        return 4; // Retry
    };
    LoadParticleEmitters();
    ASSERT_EQ(mApp.mBoxes.size(), 1u);
    EXPECT_EQ(mApp.mBoxes[0].mText, "Missing emitter: FlashGordonLite");
    EXPECT_EQ(mApp.mBoxes[0].mTitle, "Particles.xml Error");
    // The button set the loader passed for its box.
    EXPECT_EQ(mApp.mBoxes[0].mButtons, 5);
    EXPECT_NE(gFlashGordonLiteEmitter, nullptr);
}

// On the loading thread the main thread shows the box while the loader
// waits for its answer.
TEST_F(ParticleLoading, MissingEmitterOnAWorkerIsAskedByTheMainThread)
{
    WriteParticles(kWithoutLite);
    mApp.mAnswer = [this]
    {
        WriteParticles(kAllThree);
        return 4;
    };
    MainThreadJobQueue& jobs = mApp.GetMainThreadJobs();
    // Marks this thread as the one that runs the queue's jobs; the box request from the loader
    // thread is run here.
    jobs.SetOwnerThread();
    std::atomic<bool> done{false};
    std::thread loader(
        [&]
        {
            LoadParticleEmitters();
            done = true;
            // Wakes RunUntil so it tests done again; otherwise it could keep waiting for a job
            // that never comes.
            jobs.Wake();
        });
    jobs.RunUntil([&] { return done.load(); });
    // Joined only after RunUntil returned, so mBoxes is read once the loader has finished.
    loader.join();
    ASSERT_EQ(mApp.mBoxes.size(), 1u);
    EXPECT_EQ(mApp.mBoxes[0].mText, "Missing emitter: FlashGordonLite");
    EXPECT_EQ(mApp.mBoxes[0].mThread, std::this_thread::get_id());
    EXPECT_NE(gFlashGordonLiteEmitter, nullptr);
}

TEST(ParticleLoadingDeathTest, CancelEndsWithStatusOne)
{
    // The threadsafe style re-runs the test binary for the child, which is why the folder below is
    // shared with the death-test child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TestFolder folder(FileTestFolder::Owner::kSharedWithDeathTestChild);
    // No root element and no Lite emitter, yet loading still reaches the missing-emitter box.
    folder.Write("images/particle/Particles.xml",
                 "<EmitterDesc id=\"Explosion\"/><EmitterDesc id=\"FlashGordon\"/>");
    // Answering 2 makes the loader exit with status 1, and the message must appear on standard
    // error for the match to pass.
    EXPECT_EXIT(
        {
            WorkingFolder working(folder.Path());
            BoxApp app;
            app.mAnswer = [] { return 2; };
            LoadParticleEmitters();
        },
        testing::ExitedWithCode(1), "Missing emitter: FlashGordonLite");
}

// The game's own files, beside a spark like the one the data set draws:
// the 800 x 600 art's file reads the full art's.
TEST_F(ParticleLoading, TheDataSetsFilesHaveTheThreeEmitters)
{
    for (const char* prefix : {"", "res_800/"})
    {
        const std::string name = std::string(prefix) + "images/particle/Particles.xml";
        // Copies the real data files from GLIMMER_SOURCE_DATA_DIR into the test folder, beside the
        // spark written in SetUp.
        std::ifstream source(std::string(GLIMMER_SOURCE_DATA_DIR) + "/" + name);
        ASSERT_TRUE(source.good()) << name;
        std::stringstream text;
        text << source.rdbuf();
        mFolder.Write(name, text.str());
    }
    for (const char* prefix : {"", "res_800/"})
    {
        SetImageFolderPrefix(prefix);
        LoadParticleEmitters();
        EXPECT_TRUE(mApp.mBoxes.empty());
        ASSERT_NE(gFlashGordonEmitter, nullptr) << prefix;
        // In the data set FlashGordon draws two particle descriptions.
        EXPECT_EQ(gFlashGordonEmitter->GetParticleDescCount(), 2);
        EXPECT_NE(gExplosionEmitter->GetParticleDesc(0)->GetImage(), nullptr);
        UnloadParticleEmitters();
    }
}

// A particle that only carries an id, for the manager's count and removal by id.
class IdProbe : public ParticleBase
{
public:
    explicit IdProbe(int id) { mId = id; }
};

// The level, on a board with the real manager, drops every power-up hint
// when it applies the shot's power-ups, so two hints never coexist.
TEST(ParticleMgr, ApplyingPowerupsRemovesEveryPowerupHint)
{
    GameBench bench;
    ParticleSystem* manager = bench.mBoard.GetParticles();
    ASSERT_NE(dynamic_cast<ParticleMgr*>(manager), nullptr);
    ASSERT_EQ(bench.mLogic->GetParticleMgr(), manager);
    // Three hints mixed with other ids show that removal leaves the other ids untouched.
    for (int id : {kParticleIdPowerupHint, 0, kParticleIdPowerupHint, kParticleIdIntroText, kParticleIdPowerupHint})
        manager->AddParticle(new IdProbe(id));
    bench.mLevel->SetActivePowerups(0x8 | 0x20);
    bench.mLevel->ApplyPowerups();
    // No hint survives ApplyPowerups, while one particle of each other id remains.
    EXPECT_EQ(manager->CountById(kParticleIdPowerupHint), 0);
    EXPECT_EQ(manager->CountById(0), 1);
    EXPECT_EQ(manager->CountById(kParticleIdIntroText), 1);
}

// Logs its priority when drawn, which makes the manager's draw order visible.
class DrawProbe : public ParticleBase
{
public:
    DrawProbe(int priority, std::vector<int>& log) : mLog(log) { mPriority = priority; }
    void Draw(Graphics*) override { mLog.push_back(mPriority); }
    std::vector<int>& mLog;
};

TEST(ParticleMgr, TheBoardsSystemDrawsTheResultTextLast)
{
    // The board builds its own particle manager; the check below requires ParticleMgr.
    Board board(nullptr);
    auto* manager = dynamic_cast<ParticleMgr*>(board.GetParticles());
    ASSERT_NE(manager, nullptr);
    std::vector<int> drawn;
    manager->AddParticle(new DrawProbe(0, drawn));
    manager->AddParticle(new DrawProbe(kResultTextPriority, drawn));
    manager->AddParticle(new DrawProbe(0, drawn));
    manager->AddParticle(new DrawProbe(0, drawn));
    // Null graphics is enough here because the probes ignore it.
    manager->Draw(nullptr);
    // The result-text particle, added second, is drawn after the three that were added around it.
    EXPECT_EQ(drawn, (std::vector<int>{0, 0, 0, kResultTextPriority}));
}

}
