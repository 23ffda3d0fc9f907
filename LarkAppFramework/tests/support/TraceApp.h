/*
 * Builds an application whose platform is a TestPlatform sharing the application's CallTrace, so
 * platform calls and application hooks land in one ordered log. Most hooks only log; ChangeDirHook
 * and ReadFromRegistry log and then run the base behaviour.
 */
#pragma once

#include "app/LarkAppBase.h"
#include "tests/support/TestPlatform.h"

#include <memory>
#include <string>

namespace Lark
{

// An application on a TestPlatform whose hooks log themselves to the
// platform's trace, in the order they run.
class TraceApp : public LarkAppBase
{
public:
    // The lambda holds its own copy of the shared pointer, so the platform the base creates later
    // writes to the same trace the application keeps.
    explicit TraceApp(std::shared_ptr<CallTrace> trace = std::make_shared<CallTrace>())
        : LarkAppBase([trace](LarkAppBase* app) { return new TestPlatform(app, trace); }), mTrace(trace)
    {
    }

    TestPlatform& GetTestPlatform() { return *static_cast<TestPlatform*>(mPlatform); }
    void Log(const std::string& entry) { mTrace->Log(entry); }

    bool ChangeDirHook(const std::string& path) override
    {
        Log("ChangeDirHook");
        return LarkAppBase::ChangeDirHook(path);
    }
    void PreInitHook() override { Log("PreInitHook"); }
    void InitSettingsHook() override { Log("InitSettingsHook"); }
    void AfterSettingsHook() override { Log("AfterSettingsHook"); }
    void ReadFromRegistry() override
    {
        Log("ReadFromRegistry");
        LarkAppBase::ReadFromRegistry();
    }
    // Logs only; the base WriteToRegistry is not run.
    void WriteToRegistry() override { Log("WriteToRegistry"); }
    void FitWindowToScreen() override { Log("FitWindowToScreen"); }
    void PreWindowHook() override { Log("PreWindowHook"); }
    void InitHook() override { Log("InitHook"); }
    void PreShutdownSave() override { Log("PreShutdownSave"); }
    void ShutdownHook() override { Log("ShutdownHook"); }
    void AfterMainLoop() override { Log("AfterMainLoop"); }
    void RebuildUIResources() override { Log("RebuildUIResources"); }
    void SuppressedMessage(const LarkString& text) override { Log("SuppressedMessage(" + text.ToStdString() + ")"); }

    std::shared_ptr<CallTrace> mTrace;
};

}
