/*
 * Gives every Platform operation a neutral body: most do nothing or answer false, zero, null or an
 * empty string, so a derived platform overrides only what its host offers. A few do more.
 * CheckDisplayState reads the application's display, and OpenURL checks and decodes the UTF-8 link
 * before it calls the system opener. The clock methods forward to the framework's free clock
 * functions, and GetScreenSize answers a fixed size.
 */
#include "platform/Platform.h"

#include "app/LarkAppBase.h"
#include "graphics/NativeDisplay.h"

#include "text/LarkString.h"
#include "files/SystemUtil.h"
#include "text/UTF8.h"

#include <cstdint>

namespace Lark
{

// app is not owned and may be null; CheckDisplayState checks for that before using it.
Platform::Platform(LarkAppBase* app) : mApp(app) {}

Platform::~Platform() = default;

void Platform::Init() {}
void Platform::AppDestroying() {}
bool Platform::CheckFatalStop() { return false; }
void Platform::BeforeFatalExit() {}
bool Platform::UsesTextInputPanel() { return false; }
void Platform::InitPaths() {}
void Platform::AfterShutdownSave() {}
void Platform::MemoryBudgetExceeded() {}
void Platform::SetFloatHint(float) {}
int Platform::GetMemoryInUse() { return 0; }
bool Platform::DeferShutdown() { return false; }
// A platform that does not override this fails display creation, so startup stops there.
int Platform::MakeDisplay(bool) { return RESULT_DD_CREATE_FAIL; }
void Platform::DeleteDisplay() {}
void Platform::ShutdownStarting() {}
void Platform::Quit() {}
bool Platform::Query3DOnExit() { return false; }
bool Platform::PrefersScreenModeReset() { return false; }
// Presenting nothing counts as success, so the base never reports a failed frame.
bool Platform::Redraw(int) { return true; }
void Platform::SecondTick(uint32_t) {}
void Platform::SetCursor(int) {}
void Platform::SetCursorVisible(bool) {}
bool Platform::SetCustomCursor(Image*) { return false; }
void Platform::WarpMouse(int, int) {}
void Platform::SetTextInputActive(bool, Widget*) {}
void Platform::ReservedA() {}

bool Platform::CheckDisplayState()
{
    // Windowed, or without a display, there is no full-screen window to wait
    // for; in full screen the display's window flags tell whether its window
    // has settled.
    if (mApp == nullptr || mApp->mWindowed || mApp->mDisplay == nullptr)
        return false;
    // Inverted: once the display's window-flag test passes, the display no longer counts as
    // settling.
    return !mApp->mDisplay->CheckWindowFlags();
}

bool Platform::IsHighDPIDisplay() { return false; }
void Platform::SetActivityState(int) {}
int Platform::MsgBox(const LarkString&, const LarkString&, int, int) { return 0; }
bool Platform::ReservedB() { return false; }
void Platform::BeginPopup() {}
void Platform::EndPopup() {}
bool Platform::IsSystemBusy() { return false; }
void Platform::MouseButtonDown() {}
void Platform::ResetInputState() {}
void Platform::ScreenModeChanged() {}
void Platform::HandleWindowedEvent() {}
// The base treats the pointer as always inside the window, whatever checkFocus is.
bool Platform::IsMouseInWindow(bool) { return true; }

void Platform::GetScreenSize(bool, int& width, int& height)
{
    // Both outputs are always written, with the same value whatever windowed is, so a caller never
    // reads them unset.
    width = 10000;
    height = 10000;
}

Point Platform::GetMousePosition() { return Point(0, 0); }
// A virtual call, so an override of GetMousePosition also changes this answer unless this method
// is overridden too.
Point Platform::GetMouseDisplayPosition() { return GetMousePosition(); }
void Platform::PrepareOverlayDraw() {}
void Platform::SetWindowTitle(const LarkString&) {}
void Platform::WindowCreated() {}
void Platform::ScreenModeSwitched() {}
void Platform::PumpEvents() {}
void Platform::ProcessPendingResize() {}
MusicInterface* Platform::CreateMusicInterface() { return nullptr; }
SoundManager* Platform::CreateSoundManager() { return nullptr; }
void Platform::SetClipboard(const LarkString&) {}
LarkString Platform::GetClipboard() { return LarkString(); }
bool Platform::OpenURL(const std::string& url)
{
    // A link that is not whole UTF-8 is refused rather than cut short.
    LarkString link;
    if (DecodeUTF8Into(link, reinterpret_cast<const uint8_t*>(url.data()), url.size(), INT32_MAX, false) !=
        url.size())
        return false;
    // The qualified name reaches the free Lark::OpenURL, not this virtual, and hands it the
    // decoded link.
    return Lark::OpenURL(link);
}
Image* Platform::CreateImage() { return nullptr; }
Font* Platform::CreateSysFont(const std::string&, int, bool, bool, bool) { return nullptr; }
void Platform::DebugActionA() {}
void Platform::DebugActionB() {}
void Platform::DebugActionC() {}
void Platform::DebugStep(int) {}
// Returned by reference to the member, which stays empty unless a derived platform fills it.
const std::string& Platform::GetAppFolder() { return mAppFolder; }
std::string Platform::GetProductVersion(const std::string&) { return std::string(); }
std::string Platform::GetCommandLine() { return std::string(); }
// Every thread gets the same 0, so comparing thread ids in the base cannot tell threads apart.
uint64_t Platform::GetCurrentThreadId() { return 0; }
// Never runs proc. Callers must handle the null handle, which WaitThread accepts as a no-op.
Platform::ThreadHandle Platform::CreateThread(ThreadProc, void*) { return nullptr; }
void Platform::WaitThread(ThreadHandle) {}
void Platform::SetThreadPriority(ThreadHandle, int) {}
void Platform::ReservedC() {}
bool Platform::ReservedD() { return true; }
bool Platform::HasSocialLogin() { return false; }
void Platform::SocialLogin() {}
void Platform::SocialLogout() {}
void Platform::SocialRequest(const std::string&) {}
bool Platform::ReservedE() { return true; }
bool Platform::ReservedF() { return false; }
bool Platform::ReservedG() { return false; }
bool Platform::ReservedH() { return false; }
void Platform::ReservedI() {}

// Overriding these three lets the main loop run on a simulated clock. The base forwards them to
// the system functions.
uint32_t Platform::GetClockMs() { return Lark::GetClockMs(); }
void Platform::SleepMs(uint32_t milliseconds) { Lark::SleepMs(milliseconds); }
int64_t Platform::GetTimeSeconds() { return Lark::GetTimeSeconds(); }

}
