/*
 * Runs a small SDL app whose single Board widget takes the framework's mouse, key, text and wheel
 * callbacks and turns them into plain integers, marks and text. Each UpdateFrames runs the base
 * update, posts scripted SDL input only while recording, steps the ball, and folds the update
 * count and the whole board into mHash. InitHook reads the user file into the board before any
 * update, and ShutdownHook writes it back and then, when an output folder is set, saves the hash,
 * the update count and an off-screen drawing of the final board.
 */
#include "DemoCheckApp.h"

#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "platform/PlatformSDL.h"
#include "tests/support/SDLTestEvents.h"
#include "widgets/Widget.h"
#include "widgets/WidgetManager.h"

#include "math/MersenneTwister.h"
#include "streams/Buffer.h"

#include <SDL.h>

#include <cstdio>
#include <string>

namespace Lark
{

namespace
{
const int kWidth = 320;
const int kHeight = 240;

// Mixes the value's eight bytes into hash, lowest byte first: each byte is xored in, then the hash
// is multiplied by the constant. 0x0102 folds the bytes 02, 01 and then six zeros, and -1 folds
// eight FF bytes, so every value costs the same eight rounds.
void Fold(uint64_t& hash, int64_t value)
{
    for (int i = 0; i < 8; ++i)
    {
        hash ^= uint64_t(value >> (8 * i)) & 0xFF;
        hash *= 1099511628211ull;
    }
}
}

// The play field: everything the input changes, and the scene drawn from it.
class DemoCheckApp::Board : public Widget
{
public:
    struct Mark
    {
        int32_t mX;
        int32_t mY;
        int32_t mCode;
    };

    Board() { mFlagsAdd = FlagMarkDirty; }

    void MouseMove(int32_t x, int32_t y) override
    {
        mMouseX = x;
        mMouseY = y;
    }
    // A press stores its click code and a release always stores 0, so Draw can tell the two kinds
    // of mark apart.
    void MouseDown(int32_t x, int32_t y, int32_t clickCode) override { mMarks.push_back({x, y, clickCode}); }
    void MouseUp(int32_t x, int32_t y) override { mMarks.push_back({x, y, 0}); }
    void KeyDown(int32_t key) override
    {
        // Order-sensitive running code of the keys: 1 then 2 gives 1*31+2 = 33, while 2 then 1
        // gives 63.
        mKeys = mKeys * 31 + key;
        if (key == 39) // right arrow
            mVelX += 1;
    }
    void KeyChar(uint16_t character) override { mText.push_back(char(character)); }
    void MouseWheel(int32_t steps) override { mSize += steps; }

    void Step()
    {
        // The count is raised before the test, so nudges fall on steps 10, 20, 30 and so on. A
        // draw of 0..4 minus 2 changes the vertical speed by -2..+2.
        if (++mSteps % 10 == 0)
            mVelY += int32_t(RandomIntBelow(5)) - 2;
        mBallX += mVelX;
        mBallY += mVelY;
        // The ball is 8 pixels wide, so x may reach 312. The position is not clamped: at x 311
        // with speed 2 it moves to 313, the speed turns to -2, and the next step brings it back to
        // 311.
        if (mBallX < 0 || mBallX > kWidth - 8)
            mVelX = -mVelX;
        if (mBallY < 0 || mBallY > kHeight - 8)
            mVelY = -mVelY;
    }

    void FoldInto(uint64_t& hash) const
    {
        for (int64_t v : {int64_t(mBallX), int64_t(mBallY), int64_t(mVelX), int64_t(mVelY), int64_t(mMouseX),
                          int64_t(mMouseY), int64_t(mKeys), int64_t(mSize), int64_t(mMarks.size())})
            Fold(hash, v);
        for (const Mark& m : mMarks)
            Fold(hash, int64_t(m.mX) << 32 | int64_t(uint32_t(m.mY) << 8 | uint32_t(m.mCode & 0xFF)));
        // Includes the text read from the user file at start, so a run that starts from different
        // file contents gives a different hash.
        for (char c : mText + mFileText)
            Fold(hash, c);
    }

    void Draw(Graphics* g) override
    {
        g->SetColor(Color(16, 24, 48));
        g->FillRect(0, 0, kWidth, kHeight);
        for (const Mark& m : mMarks)
        {
            // Marks with code 0, which includes every release, are drawn opaque blue. Other marks
            // are drawn translucent orange, grown by the wheel's mSize.
            g->SetColor(m.mCode == 0 ? Color(90, 90, 200) : Color(230, 120, 40, 180));
            g->FillRect(m.mX - 3, m.mY - 3, 7 + mSize, 7 + mSize);
        }
        g->SetColor(Color(250, 250, 90));
        g->FillRect(mBallX, mBallY, 8, 8);
        g->SetColor(Color(120, 220, 120));
        g->DrawLine(mBallX + 4, mBallY + 4, mMouseX, mMouseY);
        g->SetColor(Color(255, 255, 255));
        for (size_t i = 0; i < mText.size(); ++i)
            g->FillRect(4 + int(i) * 6, kHeight - 10, 4, (mText[i] & 7) + 1);
    }

    int32_t mBallX = 40;
    int32_t mBallY = 30;
    int32_t mVelX = 2;
    int32_t mVelY = 1;
    int32_t mMouseX = 0;
    int32_t mMouseY = 0;
    int32_t mKeys = 0;
    int32_t mSize = 0;
    int32_t mSteps = 0;
    std::vector<Mark> mMarks;
    std::string mText;
    std::string mFileText; // the user file as read at start
};

// The factory lambda makes the platform a PlatformSDL, which PostScriptedInput relies on when it
// casts mPlatform.
DemoCheckApp::DemoCheckApp(const std::string& outFolder, bool fastForward)
    : LarkAppBase([](LarkAppBase* app) { return new PlatformSDL(app); }), mOutFolder(outFolder),
      mFastForward(fastForward)
{
    mCompanyName = "Glimmer Test Team";
    mProductName = "DemoCheck";
    mRegistryKey = mCompanyName + "\\" + mProductName;
    mTitle = "Demo check";
    mWidth = kWidth;
    mHeight = kHeight;
    mBoard = std::make_unique<Board>();
    mBoard->Resize(0, 0, kWidth, kHeight);
    mWidgetManager->AddWidget(mBoard.get());
    // Focus is what lets key and text events reach the board.
    mWidgetManager->SetFocus(mBoard.get());
}

DemoCheckApp::~DemoCheckApp()
{
    // Runs before the unique_ptr member is destroyed, so the manager drops its pointer while the
    // board still exists.
    mWidgetManager->RemoveWidget(mBoard.get());
}

bool DemoCheckApp::ChangeDirHook(const std::string&)
{
    return true; // the working folder stays; this program reads no resources
}

void DemoCheckApp::InitHook()
{
    Buffer notes;
    // A missing or empty file leaves mFileText empty.
    if (ReadUserFile(kUserFile, notes, false) && notes.GetDataLen() != 0)
        mBoard->mFileText.assign(reinterpret_cast<const char*>(notes.GetDataPtr()), notes.GetDataLen());
    if (mPlayback && mFastForward)
        PushText("0");
}

void DemoCheckApp::UpdateFrames()
{
    LarkAppBase::UpdateFrames();
    // Playback posts nothing here, so matching hashes between a record and a play show that the
    // demo alone reproduced the input.
    if (mRecording)
        PostScriptedInput();
    mBoard->Step();
    // Folding the count makes the hash depend on how many updates ran, not only on the final
    // board.
    Fold(mHash, mUpdateCount);
    mBoard->FoldInto(mHash);
}

void DemoCheckApp::PostScriptedInput()
{
    // Events go through SDL's real queue: warps move the pointer in the window, and Push* helpers
    // add button, key, text, wheel and quit events.
    SDL_Window* window = static_cast<PlatformSDL*>(mPlatform)->GetWindow();
    switch (mUpdateCount)
    {
    case 3:
        SDL_WarpMouseInWindow(window, 100, 80);
        break;
    case 5:
        SDL_WarpMouseInWindow(window, 110, 85);
        break;
    case 8:
        PushButton(true, SDL_BUTTON_LEFT, 110, 85);
        break;
    case 10:
        PushButton(false, SDL_BUTTON_LEFT, 110, 85);
        break;
    case 12:
        PushKey(true, SDLK_a, 0);
        break;
    case 13:
        PushKey(false, SDLK_a, 0);
        PushText("h");
        PushText("i");
        break;
    case 20:
        PushWheel(0, 1, SDL_MOUSEWHEEL_NORMAL);
        break;
    case 44:
        SDL_WarpMouseInWindow(window, 200, 150);
        break;
    case 45:
        PushButton(true, SDL_BUTTON_RIGHT, 200, 150);
        break;
    case 47:
        PushButton(false, SDL_BUTTON_RIGHT, 200, 150);
        break;
    case 60:
        // Press and release are posted in the same update.
        PushKey(true, SDLK_RIGHT, 0);
        PushKey(false, SDLK_RIGHT, 0);
        break;
    case 61:
        SDL_WarpMouseInWindow(window, 205, 140);
        break;
    case 90:
        PushText("!");
        break;
    case 120:
        PushQuit();
        break;
    default:
        break;
    }
}

void DemoCheckApp::ShutdownHook()
{
    // Typed text, a slash and the update count; typed "hi!" after 121 updates writes "hi!/121".
    std::string notes = mBoard->mText + "/" + std::to_string(mUpdateCount);
    WriteUserFile(kUserFile, notes.data(), uint32_t(notes.size()), false);
    WriteResults();
}

void DemoCheckApp::WriteResults()
{
    // Without an output folder neither state.txt nor frame.ppm is written.
    if (mOutFolder.empty())
        return;
    if (FILE* state = std::fopen((mOutFolder + "/state.txt").c_str(), "w"))
    {
        std::fprintf(state, "hash %016llx\nupdates %d\n", static_cast<unsigned long long>(mHash),
                     int(mUpdateCount));
        std::fclose(state);
    }
    // Draws the final state into an off-screen image rather than reading the window, so the
    // picture does not depend on the screen.
    MemoryImage frame;
    frame.Create(kWidth, kHeight);
    Graphics g(&frame);
    mBoard->Draw(&g);
    const uint32_t* pixels = frame.GetBits();
    if (FILE* out = std::fopen((mOutFolder + "/frame.ppm").c_str(), "wb"))
    {
        std::fprintf(out, "P6\n%d %d\n255\n", kWidth, kHeight);
        for (int i = 0; i < kWidth * kHeight; ++i)
        {
            // Bits 16-23 give red, 8-15 green and 0-7 blue, and the top byte is dropped;
            // 0xFF102030 writes the bytes 10 20 30.
            const unsigned char rgb[3] = {uint8_t(pixels[i] >> 16), uint8_t(pixels[i] >> 8),
                                          uint8_t(pixels[i])};
            std::fwrite(rgb, 1, 3, out);
        }
        std::fclose(out);
    }
}

}
