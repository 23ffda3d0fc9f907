#pragma once
#include "text/LarkString.h"
#include "widgets/EditListener.h"
#include "widgets/Widget.h"

#include <deque>
#include <vector>

namespace Lark
{

class EditWidget;
class Font;
class Graphics;
class MyApp;
class NetMgr;

// The text chat of a networked duel: a transparent full-screen widget that
// shows the last chat lines in a translucent box at the top left for a
// while after each new line, and an entry line where the local player types
// a message (Return sends, Tab sends, Escape discards). The session manager
// creates it when a game starts or a line arrives and removes it when the
// session ends. Main thread only.
//
// The box and the entry keep to the area under the in-game display's top
// bar, whose left end holds the first player's name, score and bonus meter:
// kTextX and kTextY place the box in that area, not on the screen's corner.
//
// A chat line comes from a player's keyboard or from the other machine:
// each one is cut to 200 characters and loses its control characters,
// whether it is sent or received.
class NetChatOverlay : public Widget, public EditListener
{
public:
    static constexpr int kTextX = 2;
    static constexpr int kTextY = 2;
    static constexpr int kTextWidth = 400;
    static constexpr int kMaxTextHeight = 120;
    static constexpr int kHangingIndent = 15;
    static constexpr int kLineLifetime = 6000;
    static constexpr int kShowUpdates = 500;
    static constexpr int kLongShowThreshold = 3000;
    static constexpr int kFadeUpdates = 20;
    static constexpr int kMaxLineLength = 200;
    static constexpr int kEntryWidth = 700;
    static constexpr int kEntryTextWidth = 670;
    static constexpr int kPriority = 1500;
    static constexpr int kPowerupDialog = 34;

    struct Line
    {
        LarkString mText;
        int mAdded = 0; // the overlay's update count when it came
    };

    // app and netMgr may be null (tests); the overlay is not added anywhere.
    NetChatOverlay(MyApp* app, NetMgr* netMgr);
    ~NetChatOverlay() override;

    // A chat text as it may be shown or sent: at most 200 characters,
    // control characters removed.
    static LarkString CleanChatText(const LarkString& text);

    void AddLine(const LarkString& text);
    void ClearLines();
    void Show(bool show, int updates);
    void Toggle();
    void SetEntryOpen(bool open);
    void RefocusEntry();
    bool IsEntryOpen() const;
    bool IsShown() const { return mVisible; }
    int GetDisplayCountdown() const { return mDisplayCountdown; }
    const std::deque<Line>& GetLines() const { return mLines; }
    EditWidget* GetEntry() const { return mEntry; }
    // Drops lines 6000 updates old, then the oldest while the rest is
    // higher than 120 pixels; true when the count changed.
    bool DropOldLines();
    // The hint lines shown at the start of a game (texts 86, 87 and, with
    // voice, 89).
    std::vector<LarkString> GetHintLines() const;
    // The alpha of the line box (0..255) as it is drawn now.
    int GetBoxAlpha() const;
    // The top of the chat's area (the top bar's bottom) and of the line
    // box in it, design pixels.
    static int AreaTop();
    static int GetBoxTop();

    // ---- EditListener
    void EditWidgetText(int id, const LarkString& text) override;
    bool AllowKey(int id, int key) override;

    // ---- Widget
    void Update() override;
    void Draw(Graphics* g) override;
    void MouseDown(int32_t x, int32_t y, int32_t clickCode) override;

protected:
    // Height of the lines drawn word-wrapped into the box width (virtual
    // so that tests measure without fonts).
    virtual int MeasureLines(const std::vector<LarkString>& lines);
    void PlaceEntry();
    void ApplyEntryStyle();
    void RestoreAppFocus();
    int DrawLines(Graphics* g, const std::vector<LarkString>& lines, int x, int y, bool draw);
    void RebuildImage();
    Font* GetLineFont() const;

    MyApp* mApp;     // not owned
    NetMgr* mNetMgr; // not owned
    EditWidget* mEntry = nullptr; // owned as a child
    bool mLayoutDirty = true;
    std::deque<Line> mLines;
    int mDisplayCountdown = 0;
    bool mEntryWasOpen = false;
    // The box's size as last laid out (design pixels); 0: none.
    int mBoxWidth = 0;
    int mBoxHeight = 0;
    bool mHasImage = false;
    // The hint, kept in the box while no line has come.
    std::vector<LarkString> mBoxLines;
    bool mPowerupDialogSeen = false;
};

}
