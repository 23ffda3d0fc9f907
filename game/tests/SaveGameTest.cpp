#include "play/Board.h"

#include "FuzzRegressionFile.h"
#include "ReplayTestSupport.h"
#include "core/OakException.h"
#include "files/FileUtil.h"
#include "play/GameFactories.h"
#include "play/MissionSetup.h"
#include "play/ReplayDemoParser.h"
#include "play/ReplayDetails.h"
#include "play/SaveGameFiles.h"
#include "streams/DataSync.h"
#include "text/StringFormat.h"
#include "tests/support/DataFolderScope.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Lark;

namespace
{

// A local duel and the networked one that saves as a duel.
class TestDuel : public ReplayMode
{
public:
    explicit TestDuel(Board* board) : ReplayMode(board, kModeDuel) {}
};
class TestNetDuel : public ReplayMode
{
public:
    explicit TestNetDuel(Board* board) : ReplayMode(board, kModeDuel) {}
};

// The modes a saved game of these tests may hold, registered for the life
// of a test.
class ModeMakers
{
public:
    ModeMakers()
    {
        RegisterGameLogicType(GameLogic::kModeRelax, [](Board* board) { return new ReplayMode(board, 2); });
        RegisterGameLogicType(GameLogic::kModeDuel, [](Board* board) { return new TestDuel(board); });
    }
    ~ModeMakers()
    {
        RegisterGameLogicType(GameLogic::kModeRelax, nullptr);
        RegisterGameLogicType(GameLogic::kModeDuel, nullptr);
    }
};

struct SaveFixture
{
    ModeMakers makers;
    TestFolder folder;
    DataFolderScope data{folder.Path()};

    std::string ReplayPath(const std::string& name) const { return folder / ("replays/" + name + ".replay"); }
    Bytes ReadReplay(const std::string& name) const
    {
        std::string bytes = TestFolder::ReadFile(ReplayPath(name));
        return Bytes(bytes.begin(), bytes.end());
    }
    void WriteReplay(const std::string& name, const Bytes& bytes) const
    {
        folder.Write("replays/" + name + ".replay", std::string(bytes.begin(), bytes.end()));
    }
};

ReplayMode& Loaded(Board& board)
{
    ReplayMode* mode = dynamic_cast<ReplayMode*>(board.GetLogic());
    EXPECT_NE(mode, nullptr);
    return *mode;
}

ReplayMgr& LoadedMgr(Board& board)
{
    return *dynamic_cast<ReplayMgr*>(board.GetLogic()->GetReplayMgr());
}

// A second board that games are loaded into (one application per process:
// the live bench's).
struct LoadBoard
{
    Board mBoard{nullptr};
    ~LoadBoard()
    {
        if (GameLogic* logic = mBoard.GetLogic())
            if (logic->GetLevel() != nullptr)
                logic->GetLevel()->Clear();
        mBoard.SetLogic(nullptr);
    }
};

// Plays the loaded game's current replay to its end; its last fingerprint.
template<class Bench>
std::string PlayLoaded(Bench& bench)
{
    ReplayMode& mode = Loaded(bench.mBoard);
    size_t ends = mode.mEnds.size();
    for (int i = 0; i < 100000 && mode.mEnds.size() == ends; ++i)
        mode.Step();
    return mode.mEnds.size() > ends ? mode.mEnds.back() : "<no end>";
}

// Header, mode reference and class type, in bytes, of a saved game.
size_t HeaderSize(const Bytes& file)
{
    DataSync sync;
    sync.SetReaderBytes(file);
    ReplayDetails header;
    header.Sync(sync);
    return static_cast<size_t>(sync.GetReader()->GetPos());
}

void PutInt(Bytes& bytes, size_t at, int32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = uint8_t(uint32_t(value) >> (8 * i));
}

}

TEST(SaveGame, SavedGamePlaysBackToTheLiveEnd)
{
    SaveFixture fixture;
    ReplayBench live;
    for (int shot = 0; shot < 3; ++shot)
        live.PlayShot(shot);
    std::string lastEnd = live.Mode().mEnds.back();
    ASSERT_TRUE(live.mBoard.SaveGame("three", false));

    Bytes file = fixture.ReadReplay("three");
    RefPtr<ReplayDetails> header = LoadReplayDetails(fixture.ReplayPath("three"));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->mReplayCount, 3);
    EXPECT_EQ(header->mLevelNames, (std::vector<std::string>{"stone_garden"}));
    EXPECT_TRUE(header->mWholeGame);
    // The save version is the header's: the body holds no 113 or 114 record.
    size_t h = HeaderSize(file);
    EXPECT_EQ(Bytes(file.begin() + long(h), file.begin() + long(h) + 5), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 2}));

    LoadBoard other;
    ASSERT_EQ(0, other.mBoard.LoadGame("three"));
    EXPECT_TRUE(other.mBoard.IsFromFile());
    EXPECT_EQ(LoadedMgr(other.mBoard).GetCount(), 3);
    // Saved from live play, the current index is the first replay's.
    EXPECT_EQ(LoadedMgr(other.mBoard).GetCurrentIndex(), 0);
    EXPECT_EQ(LoadedMgr(other.mBoard).GetDetails()->mReplayCount, 3);
    EXPECT_EQ(PlayLoaded(other), live.Mode().mEnds[0]);
    LoadedMgr(other.mBoard).StepReplay(-1);
    EXPECT_EQ(PlayLoaded(other), lastEnd);
}

TEST(SaveGame, CurrentOnlyHoldsOneReplayAndTheFullIndex)
{
    SaveFixture fixture;
    ReplayBench live;
    for (int shot = 0; shot < 3; ++shot)
        live.PlayShot(shot);
    // Without a current replay there is nothing to save: no file.
    EXPECT_FALSE(live.mBoard.SaveGame("none", true));
    EXPECT_FALSE(FileExists(fixture.ReplayPath("none")));

    ASSERT_TRUE(live.Mgr().StartPlayback());
    live.Mgr().StepReplay(-1);
    ASSERT_EQ(live.Mgr().GetCurrentIndex(), 1);
    for (int i = 0; i < 40; ++i)
        live.Mode().Step();
    ASSERT_TRUE(live.mBoard.SaveGame("one", true));
    Bytes file = fixture.ReadReplay("one");
    size_t list = HeaderSize(file) + 5;
    EXPECT_EQ(Bytes(file.begin() + long(list), file.begin() + long(list) + 8), (Bytes{1, 0, 0, 0, 1, 0, 0, 0}));
    RefPtr<ReplayDetails> header = LoadReplayDetails(fixture.ReplayPath("one"));
    EXPECT_EQ(header->mReplayCount, 1);
    EXPECT_FALSE(header->mWholeGame);

    LoadBoard other;
    ASSERT_EQ(0, other.mBoard.LoadGame("one"));
    EXPECT_EQ(LoadedMgr(other.mBoard).GetCount(), 1);
    EXPECT_EQ(LoadedMgr(other.mBoard).GetCurrentIndex(), 0);
    EXPECT_EQ(PlayLoaded(other), live.Mode().mEnds[1]);
}

TEST(SaveGame, NothingToSaveIsRefused)
{
    SaveFixture fixture;
    ReplayBench live;
    EXPECT_FALSE(live.mBoard.SaveGame("empty", false));
    EXPECT_FALSE(live.mBoard.SaveGame("", false));
    EXPECT_FALSE(live.mBoard.SaveGame("../outside", false));
    live.PlayShot(0);
    EXPECT_FALSE(live.mBoard.SaveGame("../outside", false));
    EXPECT_FALSE(live.mBoard.SaveGame("/tmp/absolute", false));
    EXPECT_FALSE(FileExists(fixture.folder / "outside.replay"));
    std::vector<std::string> names;
    ListDirectory(fixture.folder / "replays", names, true);
    EXPECT_TRUE(names.empty());
}

TEST(SaveGame, AFailedWriteIsReportedAndAnOverwriteIsWhole)
{
    SaveFixture fixture;
    ReplayBench live;
    live.PlayShot(0);
    // A folder where the file should go: the write fails and it stays.
    ASSERT_TRUE(MakeDirectoryTree(fixture.folder / "replays/busy.replay"));
    EXPECT_FALSE(live.mBoard.SaveGame("busy", false));
    EXPECT_TRUE(std::filesystem::is_directory(fixture.folder / "replays/busy.replay"));

    fixture.WriteReplay("game", Bytes(5000, 0xAB));
    ASSERT_TRUE(live.mBoard.SaveGame("game", false));
    Bytes file = fixture.ReadReplay("game");
    EXPECT_LT(file.size(), 5000u);
    EXPECT_EQ(file[0], 17);
    std::vector<std::string> names;
    ListDirectory(fixture.folder / "replays", names, false);
    EXPECT_EQ(names, (std::vector<std::string>{"game.replay"}));
}

TEST(SaveGame, NetworkedDuelComesBackAsALocalDuel)
{
    SaveFixture fixture;
    ReplayBench live;
    RefPtr<TestNetDuel> duel(new TestNetDuel(&live.mBoard));
    live.mMode->GetLevel()->Clear();
    live.mBoard.SetLogic(duel.Get());
    ReplayBench::Load(*duel, "first_light");
    ReplayMode* held = live.mMode.Get();
    live.mMode = duel;
    (void)held;
    live.PlayShot(0);
    ASSERT_TRUE(live.mBoard.SaveGame("duel", false));

    LoadBoard other;
    ASSERT_EQ(0, other.mBoard.LoadGame("duel"));
    EXPECT_NE(dynamic_cast<TestDuel*>(other.mBoard.GetLogic()), nullptr);
    EXPECT_EQ(other.mBoard.GetLogic()->GetMode(), GameLogic::kModeDuel);
    EXPECT_EQ(PlayLoaded(other), live.Mode().mEnds.back());
}

TEST(GameFactories, UnknownTypesAreRefused)
{
    ModeMakers makers;
    struct Case
    {
        int type;
        const char* error;
    };
    const Case cases[] = {{4, "Unsupported GameLogic class type: 4"},
                          {99, "Unsupported GameLogic class type: 99"},
                          {0, "Unsupported GameLogic class type: 0"},
                          {1, "Unsupported GameLogic class type: 1"}};
    for (const Case& c : cases)
    {
        try
        {
            delete CreateGameLogicByType(c.type, nullptr);
            ADD_FAILURE() << c.type;
        }
        catch (const OakException& e)
        {
            EXPECT_STREQ(e.what(), c.error);
        }
    }
    RefPtr<GameLogic> relax(CreateGameLogicByType(2, nullptr));
    EXPECT_EQ(relax->GetMode(), 2);
    RefPtr<PhysObj> ball(CreatePhysObjByType(100));
    EXPECT_NE(ball.Get(), nullptr);
    EXPECT_THROW(CreatePhysObjByType(1), OakException);
}

// Every damaged file ends in load error 323 and leaves the running game's
// own state as it was.
TEST(SaveGame, MalformedFilesEndInLoadError323)
{
    SaveFixture fixture;
    // The smallest level of the data set keeps the cut-at-every-byte loop short.
    ReplayBench live("first_light");
    live.PlayShot(0);
    live.PlayShot(1);
    ASSERT_TRUE(live.mBoard.SaveGame("good", false));
    const Bytes good = fixture.ReadReplay("good");
    const size_t h = HeaderSize(good);
    const size_t list = h + 5;        // current index, then the count
    const size_t firstReplay = list + 8;

    auto with = [&](size_t at, std::initializer_list<uint8_t> bytes) {
        Bytes b = good;
        std::copy(bytes.begin(), bytes.end(), b.begin() + long(at));
        return b;
    };
    auto intAt = [&](size_t at, int32_t v) {
        Bytes b = good;
        PutInt(b, at, v);
        return b;
    };
    auto truncatedAt = [&](size_t at, std::initializer_list<uint8_t> tail) {
        Bytes b(good.begin(), good.begin() + long(at));
        b.insert(b.end(), tail);
        return b;
    };
    struct Case
    {
        const char* name;
        Bytes bytes;
    };
    const std::vector<Case> cases = {
        {"mode reference -2", intAt(h, -2)},
        {"mode id not read before", intAt(h, 0)},
        {"class type 4", with(h + 4, {4})},
        {"class type 99", with(h + 4, {99})},
        {"a replay naming the mode's id", intAt(firstReplay, 0)},
        {"a replay id not read before", intAt(firstReplay, 7)},
        {"no replay in the list", intAt(firstReplay, -2)},
        {"51 events without TCEV", intAt(firstReplay + 4, 51)},
        {"huge event count", truncatedAt(firstReplay + 4, {0xFF, 0xFF, 0xFF, 0x7F, 'T', 'C', 'E', 'V', 1, 2})},
        {"huge replay count", truncatedAt(list + 4, {0xFF, 0xFF, 0xFF, 0x7F, 'T', 'C', 'E', 'V', 0xFF, 0xFF, 0xFF, 0xFF})},
        {"snapshot longer than the file", truncatedAt(firstReplay + 4, {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x0F, 1, 2, 3})},
        {"an empty list", truncatedAt(list, {0, 0, 0, 0, 0, 0, 0, 0})},
        {"a header of version 18", intAt(0, 18)},
        {"a damaged snapshot", truncatedAt(firstReplay + 4, {0, 0, 0, 0, 4, 0, 0, 0, 1, 2, 3, 4})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        fixture.WriteReplay("bad", c.bytes);
        RefPtr<GameLogic> running = live.mBoard.GetLogic();
        std::string before = live.Mode().Fingerprint();
        int replays = live.Mgr().GetCount();
        EXPECT_EQ(live.mBoard.LoadGame("bad"), 323);
        EXPECT_EQ(static_cast<ReplayMode*>(running.Get())->Fingerprint(), before);
        EXPECT_EQ(running->GetReplayMgr()->GetReplayCount(), replays);
        EXPECT_EQ(running->GetReplayMgr()->GetMode(), ReplayControl::kIdle);
        live.mBoard.SetLogic(running.Get());
    }
    // Cut at every byte: the reader refuses each (the load error of these
    // is the one above), and the board keeps its game.
    fixture.WriteReplay("cut", Bytes(good.begin(), good.begin() + long(good.size() / 2)));
    EXPECT_EQ(live.mBoard.LoadGame("cut"), 323);
    RefPtr<GameLogic> running = live.mBoard.GetLogic();
    for (size_t cut = 0; cut < good.size(); ++cut)
    {
        Bytes part(good.begin(), good.begin() + long(cut));
        DataSync reader;
        reader.SetReaderBytes(part);
        EXPECT_THROW(live.mBoard.SyncGame(reader, false), OakException) << cut;
        EXPECT_EQ(live.mBoard.GetLogic(), running.Get());
    }
    // The stored index is limited to the list read.
    LoadBoard other;
    fixture.WriteReplay("index", intAt(list, 99));
    ASSERT_EQ(0, other.mBoard.LoadGame("index"));
    EXPECT_EQ(LoadedMgr(other.mBoard).GetCurrentIndex(), 1);
}

// A saved mission changed in three bytes by fuzzing: the shot's ball becomes
// explosive with a radius of 1.87e35, which the explosion at the replay's
// button press took as an int. The undamaged file loads and plays in the
// mission mode; the damaged one ends in the load error.
TEST(SaveGame, BallLargerThanTheFieldEndsInLoadError323)
{
    SaveFixture fixture;
    InstallMissionMode(nullptr);
    for (const char* name : {"saved-mission-clean", "explosive-ball-huge-radius"})
    {
        std::vector<uint8_t> bytes = ReadFuzzRegression("savegame", std::string(name) + ".replay");
        ASSERT_FALSE(bytes.empty()) << name;
        fixture.WriteReplay(name, bytes);
    }
    {
        LoadBoard clean;
        ASSERT_EQ(clean.mBoard.LoadGame("saved-mission-clean"), 0);
        GameLogic* mode = clean.mBoard.GetLogic();
        ASSERT_EQ(mode->GetMode(), GameLogic::kModeMission);
        for (int i = 0; i < 200 && mode->GetLevel() != nullptr; ++i)
            mode->Update();
    }
    LoadBoard damaged;
    EXPECT_EQ(damaged.mBoard.LoadGame("explosive-ball-huge-radius"), 323);
    for (int mode : {GameLogic::kModeMission, GameLogic::kModeChallenge, GameLogic::kModeMissionRun})
        RegisterGameLogicType(mode, nullptr);
}

// Every file a saved game cannot read is one that cannot be read (text 322),
// never a game of another version (323, for bytes that read but hold no
// game), for the load and for the browser's header alike.
TEST(SaveGame, FilesThatCannotBeReadAreToldSo)
{
    SaveFixture fixture;
    ReplayBench bench;
    EXPECT_EQ(bench.mBoard.LoadGame(""), -1);
    EXPECT_EQ(bench.mBoard.LoadGame("../../etc/passwd"), 322);
    // A (sparse) file beyond the cap is refused before it is read.
    fixture.WriteReplay("huge", Bytes{17, 0, 0, 0});
    std::filesystem::resize_file(fixture.ReplayPath("huge"), kMaxSaveFileBytes + 1);
    fixture.WriteReplay("empty", Bytes{});
    std::filesystem::create_directories(fixture.ReplayPath("folder"));
    ASSERT_EQ(::mkfifo(fixture.ReplayPath("pipe").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("nowhere", fixture.ReplayPath("dangling").c_str()), 0);
    fixture.WriteReplay("damaged", Bytes{17, 0, 0, 0, 1, 2, 3});
    struct Case
    {
        const char* mName;
        int mText;
        SaveFileRead mRead;
    };
    const Case cases[] = {
        {"missing", 322, SaveFileRead::kCannotRead}, {"huge", 322, SaveFileRead::kCannotRead},
        {"empty", 322, SaveFileRead::kCannotRead},   {"folder", 322, SaveFileRead::kCannotRead},
        {"pipe", 322, SaveFileRead::kCannotRead},    {"dangling", 322, SaveFileRead::kCannotRead},
        {"damaged", 323, SaveFileRead::kDamaged},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        EXPECT_EQ(bench.mBoard.LoadGame(c.mName), c.mText);
        EXPECT_EQ(bench.mBoard.GetLogic()->GetMode(), GameLogic::kModeBare);
        SaveFileRead read = SaveFileRead::kRead;
        EXPECT_FALSE(LoadReplayDetails(fixture.ReplayPath(c.mName), &read));
        EXPECT_EQ(read, c.mRead);
    }
}

namespace
{

// Runs the test of the given filter again in a new process of this program,
// with name set to value in its environment; its exit status (-1 when it
// did not exit).
int RunInNewProcess(const char* filter, const char* name, const std::string& value)
{
    pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0)
    {
        setenv(name, value.c_str(), 1);
        std::string option = std::string("--gtest_filter=") + filter;
        char* argv[] = {const_cast<char*>("/proc/self/exe"), option.data(), nullptr};
        execv("/proc/self/exe", argv);
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}

// A game saved here is loaded by a new process of this program, which
// writes the end of its playback for the comparison.
TEST(SaveGame, LoadedByAFreshProcess)
{
    const char* child = std::getenv("GLIMMER_REPLAY_CHILD");
    if (child != nullptr)
    {
        // The child's side.
        ModeMakers makers;
        DataFolderScope data(child);
        ReplayBench bench;
        ASSERT_EQ(0, bench.mBoard.LoadGame("fresh"));
        std::string ends = PlayLoaded(bench);
        dynamic_cast<ReplayMgr*>(bench.mBoard.GetLogic()->GetReplayMgr())->StepReplay(1);
        ends += "\n" + PlayLoaded(bench);
        FileTestFolder::WriteFile(std::string(child) + "/end.txt", ends);
        return;
    }
    SaveFixture fixture;
    ReplayBench live;
    live.PlayShot(0);
    live.PlayShot(1);
    ASSERT_TRUE(live.mBoard.SaveGame("fresh", false));
    EXPECT_EQ(
        RunInNewProcess("SaveGame.LoadedByAFreshProcess", "GLIMMER_REPLAY_CHILD", fixture.folder.Path()), 0);
    EXPECT_EQ(TestFolder::ReadFile(fixture.folder / "end.txt"),
              live.Mode().mEnds[0] + "\n" + live.Mode().mEnds[1]);
}

namespace
{

// Play-state bytes of every update of every shot: the shot count, then per
// shot the update count and each update's bytes after their length.
using ShotStates = std::vector<std::vector<std::string>>;

void PutCount(std::string& out, size_t n)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(char(uint32_t(n) >> (8 * i)));
}

size_t TakeCount(const std::string& in, size_t& at)
{
    uint32_t n = 0;
    for (int i = 0; i < 4 && at < in.size(); ++i)
        n |= uint32_t(uint8_t(in[at++])) << (8 * i);
    return n;
}

std::string PackStates(const ShotStates& shots)
{
    std::string out;
    PutCount(out, shots.size());
    for (const std::vector<std::string>& shot : shots)
    {
        PutCount(out, shot.size());
        for (const std::string& state : shot)
        {
            PutCount(out, state.size());
            out += state;
        }
    }
    return out;
}

ShotStates UnpackStates(const std::string& in)
{
    size_t at = 0;
    ShotStates shots(TakeCount(in, at));
    for (std::vector<std::string>& shot : shots)
    {
        shot.resize(TakeCount(in, at));
        for (std::string& state : shot)
        {
            size_t n = TakeCount(in, at);
            state = in.substr(std::min(at, in.size()), n);
            at += n;
        }
    }
    return shots;
}

// The first update whose bytes differ, in words; empty when all agree.
std::string FirstDifference(const ShotStates& live, const ShotStates& back)
{
    if (live.size() != back.size())
        return FormatString("%zu shots live, %zu played back", live.size(), back.size());
    for (size_t shot = 0; shot < live.size(); ++shot)
    {
        std::string difference = StateDifference(live[shot], back[shot]);
        if (!difference.empty())
            return FormatString("shot %zu, ", shot) + difference;
    }
    return std::string();
}

// The first level of the data set, and the levels whose second shot with
// the Guide once drew another random number in its playback.
const char* const kGuideLevels[] = {"first_light", "s03m06a", "s07m09b", "s13m04c"};
constexpr int kGuideShots = 2;

}

// Playing shots aimed with the Guide (a frame drawn after every update, as
// in the game) and saving them, then loading the file and playing each shot
// back (a frame every third update), each in a new process of this program
// so that nothing else of this one takes part: the level's play-state
// bytes of the playback agree with the live game's at every update of every
// shot.
TEST(SaveGame, GuideShotsRepeatTheLivePlayStateInAFreshProcess)
{
    const char* const kTest = "SaveGame.GuideShotsRepeatTheLivePlayStateInAFreshProcess";
    if (const char* live = std::getenv("GLIMMER_GUIDE_LIVE"))
    {
        ModeMakers makers;
        DataFolderScope data(live);
        for (const char* level : kGuideLevels)
        {
            ReplayBench bench(level, 2, kPowerupGuide);
            bench.Mode().mTracesState = true;
            bench.Mode().mDrawEvery = 1;
            ShotStates shots;
            for (int shot = 0; shot < kGuideShots; ++shot)
            {
                bench.Mode().mStates.clear();
                bench.PlayShot(shot);
                shots.push_back(bench.Mode().mStates);
            }
            ASSERT_TRUE(bench.mBoard.SaveGame(std::string("guide ") + level, false)) << level;
            FileTestFolder::WriteFile(std::string(live) + "/" + level + ".live", PackStates(shots));
        }
        return;
    }
    if (const char* back = std::getenv("GLIMMER_GUIDE_BACK"))
    {
        ModeMakers makers;
        DataFolderScope data(back);
        ReplayBench bench;
        for (const char* level : kGuideLevels)
        {
            ASSERT_EQ(0, bench.mBoard.LoadGame(std::string("guide ") + level)) << level;
            ShotStates shots;
            for (int shot = 0; shot < kGuideShots; ++shot)
            {
                ReplayMode& mode = Loaded(bench.mBoard);
                mode.mTracesState = true;
                mode.mDrawEvery = 3;
                mode.mStates.clear();
                PlayLoaded(bench);
                shots.push_back(mode.mStates);
                LoadedMgr(bench.mBoard).StepReplay(1);
            }
            FileTestFolder::WriteFile(std::string(back) + "/" + level + ".back", PackStates(shots));
        }
        return;
    }
    SaveFixture fixture;
    ASSERT_EQ(RunInNewProcess(kTest, "GLIMMER_GUIDE_LIVE", fixture.folder.Path()), 0);
    ASSERT_EQ(RunInNewProcess(kTest, "GLIMMER_GUIDE_BACK", fixture.folder.Path()), 0);
    for (const char* level : kGuideLevels)
    {
        SCOPED_TRACE(level);
        ShotStates live = UnpackStates(TestFolder::ReadFile(fixture.folder / (std::string(level) + ".live")));
        ShotStates back = UnpackStates(TestFolder::ReadFile(fixture.folder / (std::string(level) + ".back")));
        ASSERT_EQ(live.size(), size_t(kGuideShots));
        EXPECT_GT(live[1].size(), 0u);
        EXPECT_EQ(FirstDifference(live, back), "");
    }
}

TEST(SaveGameFiles, NextAutosaveName)
{
    TestFolder folder;
    DataFolderScope data(folder.Path());
    std::string autosave = folder.Path() + "/replays/autosave/";
    EXPECT_EQ(NextAutosaveName(), autosave + "_replay0001.replay");
    for (int n = 1; n <= 1000; ++n)
        folder.Write(FormatString("replays/autosave/_replay%04d.replay", n), "x");
    folder.Write("replays/autosave/_replay12x.replay", "x");
    folder.Write("replays/autosave/other.replay", "x");
    folder.Write("replays/autosave/_replay5000.bin", "x");
    EXPECT_EQ(NextAutosaveName(), autosave + "_replay1001.replay");
    EXPECT_FALSE(FileExists(autosave + "_replay0001.replay"));
    EXPECT_TRUE(FileExists(autosave + "_replay0002.replay"));
    EXPECT_TRUE(FileExists(autosave + "_replay12x.replay"));
}

TEST(SaveGameFiles, RotateBackupFilesKeepsTwentyCopies)
{
    TestFolder folder;
    std::string level = folder.Path() + "/level.bin";
    EXPECT_TRUE(RotateBackupFiles(level));
    EXPECT_FALSE(FileExists(folder / "_backup1.bin"));
    for (int round = 1; round <= 21; ++round)
    {
        FileTestFolder::WriteFile(level, "version " + std::to_string(round));
        ASSERT_TRUE(RotateBackupFiles(level));
    }
    for (int n = 1; n <= 20; ++n)
        EXPECT_EQ(TestFolder::ReadFile(folder / ("_backup" + std::to_string(n) + ".bin")),
                  "version " + std::to_string(22 - n));
    EXPECT_FALSE(FileExists(folder / "_backup21.bin"));
}

TEST(ReplayDemoParser, ReadsTheReplayList)
{
    TestFolder folder;
    std::string path = folder.Write("DemoReplays.xml", "<Replay path=\"one\" time=\"12\"/>\n<Replay path=\"two\"/>\n"
                                                       "<Replay time=\"3\"></Replay>\n");
    ReplayDemoParser parser;
    ASSERT_TRUE(parser.Parse(path, false)) << parser.GetErrorText().ToStdString();
    ASSERT_EQ(parser.GetEntries().size(), 3u);
    EXPECT_EQ(parser.GetEntries()[0].mPath, "one");
    EXPECT_EQ(parser.GetEntries()[0].mTime, 12);
    EXPECT_EQ(parser.GetEntries()[1].mTime, 0);
    EXPECT_EQ(parser.GetEntries()[2].mPath, "");

    std::string bad = folder.Write("Bad.xml", "<Replays><Replay path=\"a\"/></Replays>");
    EXPECT_FALSE(parser.Parse(bad, false));
    EXPECT_NE(parser.GetErrorText().ToStdString().find("Unexpected element: Replays"), std::string::npos)
        << parser.GetErrorText().ToStdString();
    EXPECT_TRUE(parser.GetEntries().empty());
}
