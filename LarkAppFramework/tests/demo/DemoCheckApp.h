#pragma once

#include "app/LarkAppBase.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Lark
{

class Graphics;

// A small application for checking demo recording and playback end to end
// on the SDL platform: one board widget that answers the mouse, keys, typed
// characters and the wheel, moves a ball every update (with random nudges
// from the seeded generator), reads a user file at start and writes it at
// shutdown. Every update folds the board's state into a running hash.
//
// While recording it posts its own input as real SDL events at fixed
// updates and ends with a quit; playing back it posts nothing (with
// fastForward, only the key '0' that runs the demo to its end unpaced).
// At shutdown it writes "state.txt" (the hash and the update count) and
// "frame.ppm" (the scene drawn from the final state) into outFolder.
class DemoCheckApp : public LarkAppBase
{
public:
    static constexpr const char* kUserFile = "democheck/notes.txt";

    DemoCheckApp(const std::string& outFolder, bool fastForward);
    ~DemoCheckApp() override;

    uint64_t GetStateHash() const { return mHash; }

protected:
    bool ChangeDirHook(const std::string& path) override;
    void InitHook() override;
    void UpdateFrames() override;
    void ShutdownHook() override;

private:
    class Board;

    void PostScriptedInput();
    void WriteResults();

    std::string mOutFolder;
    bool mFastForward;
    uint64_t mHash = 1469598103934665603ull;
    std::unique_ptr<Board> mBoard; // in the widget manager from construction to destruction
};

}
