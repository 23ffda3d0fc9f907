#include "effects/ParticleEmitters.h"

#include "EmitterDesc.h"
#include "ParticleParser.h"
#include "play/GameHelpers.h"

#include "app/LarkAppBase.h"
#include "app/MainThreadJobQueue.h"
#include "core/OakException.h"
#include "parse/ParseErrorBox.h"

#include <cstdio>

namespace Lark
{

EmitterDesc* gExplosionEmitter = nullptr;
EmitterDesc* gFlashGordonEmitter = nullptr;
EmitterDesc* gFlashGordonLiteEmitter = nullptr;

namespace
{
constexpr int kRetryCancelBox = 5;
constexpr int kAnswerCancel = 2;

void ClearEmitterGlobals()
{
    gExplosionEmitter = nullptr;
    gFlashGordonEmitter = nullptr;
    gFlashGordonLiteEmitter = nullptr;
}

// The player's answer to a missing emitter. Boxes are the main thread's:
// from the loading thread the box is handed to it, and this thread waits.
// A closing application (or none) answers Cancel.
int AskMissingEmitter(const LarkString& text)
{
    LarkAppBase* app = gLarkApp;
    if (app == nullptr)
    {
        std::fprintf(stderr, "Particles.xml Error: %s\n", text.ToUTF8().c_str());
        return kAnswerCancel;
    }
    return app->GetMainThreadJobs().Call(
        [app, &text] { return app->MsgBox(text, LarkString("Particles.xml Error"), kRetryCancelBox); },
        kAnswerCancel);
}
}

ParticleParser& GetParticleParser()
{
    static ParticleParser* parser = new ParticleParser();
    return *parser;
}

EmitterDesc* LookupEmitter(const std::string& name)
{
    EmitterDesc* desc = GetParticleParser().FindEmitterDesc(name);
    if (desc == nullptr)
        throw OakException(LarkString(name));
    return desc;
}

void LoadParticleEmitters()
{
    for (;;)
    {
        // The parse replaces the descriptions: the globals never point at
        // released ones, even while a box waits.
        ClearEmitterGlobals();
        GetParticleParser().Parse(ImagePath("particle/Particles.xml"), true);
        try
        {
            EmitterDesc* explosion = LookupEmitter("Explosion");
            EmitterDesc* flash = LookupEmitter("FlashGordon");
            EmitterDesc* lite = LookupEmitter("FlashGordonLite");
            gExplosionEmitter = explosion;
            gFlashGordonEmitter = flash;
            gFlashGordonLiteEmitter = lite;
            return;
        }
        catch (const OakException& e)
        {
            const LarkString text = LarkString("Missing emitter: ") + e.mMessage;
            if (AskMissingEmitter(text) == kAnswerCancel)
                EndAfterCancelledParse(text);
        }
    }
}

void UnloadParticleEmitters()
{
    ClearEmitterGlobals();
    GetParticleParser().Reset();
}

}
