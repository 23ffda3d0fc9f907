#pragma once

#include "graphics/Graphics.h"
#include "graphics/Rect.h"
#include "widgets/Widget.h"
#include "widgets/WidgetManager.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Lark
{

// What a group of widgets heard, in order: "name:Event(args)".
using EventLog = std::vector<std::string>;

// A widget that logs the events it receives to a shared log.
class LogWidget : public Widget
{
public:
    LogWidget(std::string name, EventLog* log, int32_t priority = 0) : mName(std::move(name)), mLog(log)
    {
        mPriority = priority;
    }

    std::string mName;
    EventLog* mLog;
    // Run at the start of Update, for widgets that change the tree.
    std::function<void()> mOnUpdate;
    int mUpdates = 0;
    int mDraws = 0;

    void Note(const std::string& entry)
    {
        if (mLog != nullptr)
            mLog->push_back(mName + ":" + entry);
    }
    static std::string Args(int32_t a, int32_t b) { return "(" + std::to_string(a) + "," + std::to_string(b) + ")"; }
    static std::string Args(int32_t a, int32_t b, int32_t c)
    {
        return "(" + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c) + ")";
    }

    void Update() override
    {
        Widget::Update();
        ++mUpdates;
        Note("Update");
        if (mOnUpdate)
            mOnUpdate();
    }
    void Draw(Graphics*) override
    {
        ++mDraws;
        Note("Draw");
    }
    void MouseEnter() override { Note("Enter"); }
    void MouseLeave() override { Note("Leave"); }
    void MouseMove(int32_t x, int32_t y) override { Note("Move" + Args(x, y)); }
    void MouseDown(int32_t x, int32_t y, int32_t code) override
    {
        Note("Down" + Args(x, y, code));
        Widget::MouseDown(x, y, code);
    }
    void MouseUpCount(int32_t x, int32_t y, int32_t code) override
    {
        Note("Up" + Args(x, y, code));
        Widget::MouseUpCount(x, y, code);
    }
    void MouseDrag(int32_t x, int32_t y) override { Note("Drag" + Args(x, y)); }
    void MouseWheel(int32_t steps) override { Note("Wheel(" + std::to_string(steps) + ")"); }
    void GotFocus() override
    {
        Widget::GotFocus();
        Note("GotFocus");
    }
    void LostFocus() override
    {
        Widget::LostFocus();
        Note("LostFocus");
    }
    void KeyDown(int32_t key) override
    {
        Note("KeyDown(" + std::to_string(key) + ")");
        Widget::KeyDown(key);
    }
    void KeyChar(uint16_t c) override { Note("KeyChar(" + std::to_string(c) + ")"); }
    void TouchEvent(int32_t type, int32_t id, int32_t x, int32_t y) override
    {
        Note("Touch" + std::to_string(type) + Args(id, x, y));
    }
    void DrawOverlayPriority(Graphics*, int32_t priority) override { Note("Overlay(" + std::to_string(priority) + ")"); }
};

// A manager over the 1024 x 768 logical screen, without an application,
// active, with a fake clock the test sets.
class TestWidgetManager : public WidgetManager
{
public:
    TestWidgetManager() : WidgetManager(nullptr)
    {
        SetMouseRects(Rect(0, 0, 1024, 768), Rect(0, 0, 1024, 768));
        GotAppFocus();
        mClock = [this]() { return mNow; };
    }
    ~TestWidgetManager() override
    {
        // Tests' widgets usually outlive nothing: let go of them first.
        while (!mChildren.empty())
            RemoveWidget(mChildren.front());
    }

    uint32_t mNow = 5000;
};

// The names of a container's children, back to front.
inline std::vector<std::string> ChildNames(WidgetContainer& container)
{
    std::vector<std::string> names;
    for (Widget* child : container.mChildren)
    {
        auto* logged = dynamic_cast<LogWidget*>(child);
        names.push_back(logged != nullptr ? logged->mName : "?");
    }
    return names;
}

// The entries of a log that start with a given widget name.
inline EventLog EntriesOf(const EventLog& log, const std::string& name)
{
    EventLog out;
    for (const std::string& entry : log)
        if (entry.compare(0, name.size() + 1, name + ":") == 0)
            out.push_back(entry);
    return out;
}

}

namespace Lark
{

// Widgets made by a test, then the manager: the manager goes first and lets
// go of the widgets while they still exist.
struct WidgetTree
{
    EventLog mLog;
    std::vector<std::unique_ptr<LogWidget>> mWidgets;
    TestWidgetManager mManager;

    LogWidget* Make(const std::string& name, Rect rect = Rect(0, 0, 100, 100), int32_t priority = 0)
    {
        mWidgets.push_back(std::make_unique<LogWidget>(name, &mLog, priority));
        LogWidget* widget = mWidgets.back().get();
        widget->Resize(rect.mX, rect.mY, rect.mWidth, rect.mHeight);
        return widget;
    }
    LogWidget* Add(const std::string& name, Rect rect = Rect(0, 0, 100, 100), int32_t priority = 0)
    {
        LogWidget* widget = Make(name, rect, priority);
        mManager.AddWidget(widget);
        return widget;
    }
};

}
