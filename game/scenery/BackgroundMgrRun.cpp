/*
 * Runs the scenery frame by frame. It covers the relax mode, with its scrolling tiles and drifting
 * trail particles; the level-up celebration, with its fireworks and staged element drawing; the
 * normal, preview, thumbnail and zoomed drawing; and the streaming of the compact state. Update
 * drives relax, the celebration and any deferred cache render. Draw blits the cache once it is
 * ready; otherwise it draws the elements directly and raises a pending mPendingRender to 20, so
 * the next Update finishes the cache. StartCelebration sets frame 1, the first UpdateCelebration
 * then calls BeginCelebration, and StopCelebration resets everything. Sync reads either the
 * compact or the legacy layout, then rebuilds or drops the cache.
 */
#include "scenery/BackgroundMgr.h"

#include "app/LarkAppBase.h"
#include "common/GameHelpers.h"
#include "common/ResourceIds.h"
#include "common/TiledDrawing.h"
#include "core/OakException.h"
#include "effects/RelaxTrail.h"
#include "graphics/AnimationInfo.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/MemoryImage.h"
#include "levels/LevelInstance.h"
#include "levels/MissionInfo.h"
#include "math/Interpolation.h"
#include "parse/AttributeMap.h"
#include "play/GameLogic.h"
#include "ParticleRandom.h"
#include "ParticleSystem.h"
#include "streams/DataReader.h"
#include "streams/DataSync.h"
#include "text/StringUtil.h"

#include <cmath>

namespace Lark
{

namespace
{

// Streams from this version on store the scenery's compact state.
constexpr int kCompactStateVersion = 112;
// Streams up to this version hold element positions in 800 x 600 units.
constexpr int kLegacyUnitsVersion = 107;
// Streams from this version on hold the shared scroll in the old form.
constexpr int kLegacyScrollVersion = 108;

// Linear blending off for a software destination while the scope lives.
class LinearBlendScope
{
public:
    // The current setting is saved in every case and restored by the destructor; it is switched
    // off only for a software destination.
    explicit LinearBlendScope(Graphics* g) : mG(g), mSaved(g->GetLinearBlend())
    {
        if (!g->mIs3D)
            g->SetLinearBlend(false);
    }
    ~LinearBlendScope() { mG->SetLinearBlend(mSaved); }

private:
    Graphics* mG;
    bool mSaved;
};

// The record of an element in streams before the compact state: read and
// discarded, keeping the stream aligned.
void SkipLegacyElement(DataSync& sync)
{
    // Eight flags lead the record. The eighth says that two more flags follow, for a level-up
    // offset and a rotation.
    bool bits[8];
    for (bool& bit : bits)
        sync.SyncBool(bit);
    sync.AlignToByte();
    bool hasLevelUpDX = false;
    bool hasRotation = false;
    if (bits[7])
    {
        sync.SyncBool(hasLevelUpDX);
        sync.SyncBool(hasRotation);
        sync.AlignToByte();
    }
    float x = 0, y = 0, scroll = 0, levelUpScale = 0;
    sync.SyncFloat(x);
    sync.SyncFloat(y);
    sync.SyncFloat(scroll);
    sync.SyncFloat(levelUpScale);
    if (sync.GetVersion() <= kLegacyUnitsVersion)
    {
        Vec2 scaled = Scale800To1024Point(Vec2(x, y));
        x = scaled.x;
        y = scaled.y;
    }
    float value = 0;
    int number = 0;
    // Optional fields follow in this fixed order and with these widths, each present only when its
    // flag is set. Reading them into throwaway locals keeps later fields aligned.
    if (bits[2])
    {
        sync.SyncFloat(value);
        sync.SyncFloat(value);
    }
    if (bits[3])
        sync.SyncByte(number);
    if (bits[5])
        sync.SyncLong(number);
    if (bits[6])
        sync.SyncFloat(value);
    if (hasLevelUpDX)
        sync.SyncLong(number);
    if (hasRotation)
        sync.SyncFloat(value);
    AttributeMap attributes;
    attributes.Sync(sync);
}

void SkipLegacyElementRef(DataSync& sync)
{
    // An id of -1 means an element record follows inline. A placeholder is registered under its
    // reference count so that later ids can resolve to it, and then the record is skipped. Any
    // other id except -2 refers to an element already read.
    int id = -2;
    sync.SyncLong(id);
    if (id == -1)
    {
        RefPtr<BackgroundElement> element = new BackgroundElement();
        sync.AddRefCountForRead(element.Get());
        SkipLegacyElement(sync);
    }
    else if (id != -2)
        sync.GetRefCountForReadAs<BackgroundElement>(id);
}

}

// Saves the replay flag and guard scroll, sets the flag and records the current scroll. The
// destructor puts both back, so guards can nest. While a guard is active, Sync skips re-rendering
// the cache if the scroll read matches the recorded one.
BackgroundMgr::CacheRenderGuard::CacheRenderGuard(BackgroundMgr& manager)
    : mManager(manager), mFlag(manager.mReplayGuard), mScroll(manager.mGuardScroll)
{
    manager.mReplayGuard = true;
    manager.mGuardScroll = GetScrollY();
}

BackgroundMgr::CacheRenderGuard::~CacheRenderGuard()
{
    mManager.mReplayGuard = mFlag;
    mManager.mGuardScroll = mScroll;
}

// Order each frame: relax, then celebration, then any pending cache render, then the button check.
void BackgroundMgr::Update()
{
    if (mRelax)
        UpdateRelax();
    if (mCelebrationFrame > 0)
        UpdateCelebration();
    if (mPendingRender > 0)
        UpdateCacheRender();
    UpdateCelebrationButtons();
}

void BackgroundMgr::UpdateRelax()
{
    ++mRelaxFrame;
    SpawnRelaxTrail();
    // During a celebration UpdateCelebration advances the back system instead, so it is never
    // updated twice in one frame.
    if (mCelebrationFrame == 0)
        mBackSystem->Update();
}

void BackgroundMgr::SpawnRelaxTrail()
{
    // The counter is static, shared by every manager, so only every 100th call tries to spawn, and
    // at most 7 trails exist at once.
    static int sCalls = 0;
    if (++sCalls % 100 != 0)
        return;
    std::vector<ParticleBase*> trails;
    mBackSystem->CollectById(kRelaxTrailId, trails);
    if (trails.size() >= 7)
        return;
    std::vector<int> rows;
    std::vector<int> columns;
    // A trail moving sideways occupies its row (its y); any other trail occupies its column (its
    // x). A new trail tries to avoid both.
    for (ParticleBase* particle : trails)
    {
        const SimpleParticle* trail = static_cast<const SimpleParticle*>(particle);
        if (trail->mVX != 0.0f)
            rows.push_back(static_cast<int>(trail->mY));
        else
            columns.push_back(static_cast<int>(trail->mX));
    }
    Image* tile = IMAGE_RELAX_BG;
    const int tw = tile != nullptr ? tile->GetWidth() : 0;
    const int th = tile != nullptr ? tile->GetCellHeight() : 0;
    float speed = RandomFloat(0.25f, 3.0f);
    // An r of 0 or 1 gives a vertical trail in a column, and 2 or 3 a horizontal one in a row. An
    // even r reverses the direction chosen below.
    const int r = ParticleRandBelow(4);
    float x = 0, y = 0, vx = 0, vy = 0;
    auto isFree = [](const std::vector<int>& used, int value) {
        for (int v : used)
        {
            if (v == value)
                return false;
        }
        return true;
    };
    // A tile that leaves no row or column inside the screen gives no trail.
    if (r < 2)
    {
        if (tw <= 0 || 1024 / tw - 2 <= 0)
            return;
        int o = static_cast<int>(mRelaxScrollX) % tw;
        if (o < 0)
            o += tw;
        int column = 0;
        for (int tries = 0; tries < 50; ++tries)
        {
            // Picks one of the columns lying fully inside the screen, aligned to tile edges
            // shifted by the scroll offset. With a tile width of 100 there are 1024 / 100 - 2 = 8
            // choices; with o = 30, index 1 gives 100 + 70 = 170. After 50 taken picks the last
            // one is used anyway.
            column = (ParticleRandBelow(1024 / tw - 2) + 1) * tw + (tw - o);
            if (isFree(columns, column))
                break;
        }
        x = static_cast<float>(column);
        vy = speed;
        // A trail starting in the lower half heads up, and one in the upper half heads down,
        // before the reversal by r.
        y = static_cast<float>(ParticleRandBelow(768));
        if (y > 384.0f)
            vy = -vy;
    }
    else
    {
        if (th <= 0 || 768 / th - 2 <= 0)
            return;
        int o = static_cast<int>(mRelaxScrollY) % th;
        if (o < 0)
            o += th;
        int row = 0;
        for (int tries = 0; tries < 50; ++tries)
        {
            row = (ParticleRandBelow(768 / th - 2) + 1) * th + (th - o);
            if (isFree(rows, row))
                break;
        }
        y = static_cast<float>(row);
        vx = speed;
        x = static_cast<float>(ParticleRandBelow(1024));
        if (x > 512.0f)
            vx = -vx;
    }
    if (r % 2 == 0)
    {
        vx = -vx;
        vy = -vy;
    }
    RefPtr<RelaxTrail> trail = new RelaxTrail(x, y, vx, vy);
    // Lives between 300 and 1299 updates.
    trail->mLife = ParticleRandBelow(1000) + 300;
    trail->SetId(kRelaxTrailId);
    mBackSystem->AddParticle(trail.Get());
}

void BackgroundMgr::DrawRelaxTiles(Graphics* g)
{
    Image* tile = IMAGE_RELAX_BG;
    if (tile == nullptr)
        return;
    // The animation frame follows mRelaxFrame; a tile without animation info always uses cell 0.
    const int cell = tile->mAnimInfo ? tile->mAnimInfo->GetFrameAt(mRelaxFrame) : 0;
    const Rect src = tile->GetCellRect(cell);
    if (src.mWidth <= 0 || src.mHeight <= 0)
        return;
    // C++ remainders can be negative, so the offsets are wrapped into [0, size). A scroll of -10
    // on a 64-wide tile gives 54.
    int ox = static_cast<int>(mRelaxScrollX) % src.mWidth;
    int oy = static_cast<int>(mRelaxScrollY) % src.mHeight;
    if (ox < 0)
        ox += src.mWidth;
    if (oy < 0)
        oy += src.mHeight;
    for (int y = -oy; y < oy + 768; y += src.mHeight)
        DrawTiledRow(g, tile, -ox, ox + 1024, y, &src);
}

void BackgroundMgr::Draw(Graphics* g)
{
    // The cache is blitted only when it exists, nothing is pending and mUseCache is set.
    if (mCacheImage && mPendingRender == 0 && mUseCache)
    {
        g->DrawImage(GetCacheImage(), 0, 0);
        return;
    }
    // Raising the pending count to 20 lets the next UpdateCacheRender draw the cache, after this
    // frame has been drawn directly.
    if (mPendingRender > 0)
        mPendingRender = 20;
    if (mRelax)
    {
        DrawRelaxTiles(g);
        if (mCelebrationFrame == 0)
            mBackSystem->Draw(g);
    }
    if (mCelebrationFrame == 0)
    {
        LinearBlendScope blend(g);
        DrawVisibleElements(g);
    }
    else
        DrawCelebration(g);
}

// The value b falls from 1 to 0.3 as t goes from 0 to 1, and c scrolls by up to mLevelUpScroll.
// The values d and e are frame counts offset by the element's delay, by 70 and 50 frames.
BackgroundMgr::LevelUpParams BackgroundMgr::GetLevelUpParams(int frame, int delay) const
{
    LevelUpParams params;
    params.t = InterpolateFloat(frame - 40, 0.0f, 1.0f, 33);
    params.b = 1.0f - 0.7f * params.t;
    params.c = -static_cast<float>(mLevelUpScroll) * params.t;
    params.d = frame - delay - 70;
    params.e = frame - delay - 50;
    return params;
}

// In relax mode the normally visible elements are drawn with the back particles over them.
// Otherwise the back system is drawn just before the element at mFireworkLayer, which puts
// fireworks behind that element and above the ones before it; no element matches when
// mFireworkLayer is out of range. The front system always goes on top.
void BackgroundMgr::DrawCelebration(Graphics* g)
{
    if (mRelax)
    {
        DrawVisibleElements(g);
        mBackSystem->Draw(g);
    }
    else
    {
        LinearBlendScope blend(g);
        const bool useMask = IsMaskValid(true);
        for (int j = 0; j < GetElementCount(); ++j)
        {
            if (j == mFireworkLayer)
                mBackSystem->Draw(g);
            if (useMask && !mLevelUpMask[j])
                continue;
            const LevelUpParams p = GetLevelUpParams(mCelebrationFrame, mElements[j]->mLevelUpDelay);
            mElements[j]->DrawLevelUp(g, p.t, p.b, p.c, p.d, p.e);
        }
    }
    mFrontSystem->Draw(g);
}

void BackgroundMgr::DrawPreview(Graphics* g)
{
    if (mRelax)
    {
        Draw(g);
        return;
    }
    LinearBlendScope blend(g);
    const bool useMask = IsMaskValid(false);
    for (int i = 0; i < GetElementCount(); ++i)
    {
        BackgroundElement* element = mElements[i].Get();
        // Below the thumbnail background element, the adjusted color fills from the element's
        // bottom edge to the screen's bottom, before the element itself is drawn.
        if (element == mThumbBGElement)
        {
            const Rect bounds = element->GetBounds();
            const int top = bounds.mY + bounds.mHeight;
            g->SetColor(Color::ColorFromInt(static_cast<uint32_t>(mThumbBGAdjusted) & 0xFFFFFF));
            g->FillRect(0, top, 1024, 768 - top);
        }
        if (!useMask || mNormalMask[i])
            element->Draw(g);
    }
}

void BackgroundMgr::DrawThumbnail(Graphics* g)
{
    if (mRelax)
    {
        Draw(g);
        return;
    }
    const bool saved = g->GetLinearBlend();
    g->SetLinearBlend(false);
    // The masks are ignored here. The first element is replaced by a fill in its SkyColor
    // attribute.
    for (int i = 0; i < GetElementCount(); ++i)
    {
        BackgroundElement* element = mElements[i].Get();
        if (i == 0)
        {
            const int sky = element->mAttributes.GetAttributeInt("SkyColor", 0x314151);
            g->SetColor(Color::ColorFromInt(static_cast<uint32_t>(sky) & 0xFFFFFF));
            g->FillRect(0, 0, 1024, 768);
            continue;
        }
        // After ArrangeMissionStrip, the first scrolling element gets a band of the adjusted color
        // from y 300 to the bottom, drawn once. The flag then clears, so a later thumbnail draws
        // no band until the strip is arranged again.
        if (mSkyBand && element->mScroll != 0.0f)
        {
            mSkyBand = false;
            g->SetColor(Color::ColorFromInt(static_cast<uint32_t>(mThumbBGAdjusted) & 0xFFFFFF));
            g->FillRect(0, 300, 1024, 468);
        }
        element->Draw(g);
    }
    g->SetLinearBlend(saved);
}

// Draws every element with the given scale and no mask, over a sky fill in relax mode.
void BackgroundMgr::DrawZoomed(Graphics* g, float scale)
{
    if (mRelax)
    {
        g->SetColor(Color::ColorFromInt(0x86C4FF));
        g->FillRect(0, 0, 1024, 768);
    }
    for (const RefPtr<BackgroundElement>& element : mElements)
        element->DrawLevelUp(g, 0.0f, scale, 0.0f, -1, -1);
}

void BackgroundMgr::ScrollBy(float dx, float dy)
{
    // The relax tiles scroll opposite to dx and dy.
    mRelaxScrollX -= dx;
    mRelaxScrollY -= dy;
    for (const RefPtr<BackgroundElement>& element : mElements)
        element->ShiftParallax(dx, dy);
}

void BackgroundMgr::MoveElementsBy(float dx, float dy)
{
    for (const RefPtr<BackgroundElement>& element : mElements)
        element->MoveBy(dx, dy);
}

void BackgroundMgr::ArrangeMissionStrip(bool before)
{
    // True shifts elements for the strip and false undoes the shift, so one call of each restores
    // the positions. Clouds move 1500 up, the first sidewalk moves by mThumbnailSidewalkDY and
    // ends the loop, so later elements stay put, and other slow-scrolling elements get a 768
    // parallax shift and move 500 up.
    const float sign = before ? 1.0f : -1.0f;
    for (const RefPtr<BackgroundElement>& element : mElements)
    {
        const std::string& def = element->mAttributes.GetAttribute("def");
        if (StartsWithNoCase(def, "cloud", 5))
            element->MoveBy(0.0f, -1500.0f * sign);
        else if (FindNoCase(def, "sidewalk") >= 0)
        {
            element->MoveBy(0.0f, -static_cast<float>(mThumbnailSidewalkDY) * sign);
            break;
        }
        else if (element->mScroll < 1.0f)
        {
            element->ShiftParallax(0.0f, 768.0f * sign);
            element->MoveBy(0.0f, -500.0f * sign);
        }
    }
    mSkyBand = true;
}

void BackgroundMgr::UseRelaxBackground()
{
    Clear();
    mRelax = true;
    mRelaxFrame = 0;
}

void BackgroundMgr::StartCelebration()
{
    // Track 4 starts only outside relax and when the hook reports no music change pending. The
    // level's objects are then destroyed.
    if (!mRelax && !(sHooks.mMusicChangePending && sHooks.mMusicChangePending()) && sHooks.mPlayMusicTrack)
        sHooks.mPlayMusicTrack(4);
    mCelebrationFrame = 1;
    if (!mRelax && mLogic != nullptr && mLogic->GetLevel() != nullptr)
        mLogic->GetLevel()->DestroyAllObjects(false);
}

void BackgroundMgr::UpdateCelebration()
{
    // Frame 1 sets up the celebration before the first particle update.
    if (mCelebrationFrame == 1)
        BeginCelebration();
    mBackSystem->Update();
    mFrontSystem->Update();
    ++mCelebrationFrame;
    // The count before the increment is compared, so a firework fires once mFramesSinceFirework
    // has reached mFramesUntilFirework.
    const int before = mFramesSinceFirework++;
    if (before >= mFramesUntilFirework)
        LaunchFirework();
}

void BackgroundMgr::BeginCelebration()
{
    ClearFireworks();
    StartCelebrationBurst();
    if (sHooks.mMakeLevelUpSequence)
    {
        RefPtr<ParticleBase> sequence = sHooks.mMakeLevelUpSequence(mLogic);
        if (sequence)
        {
            sequence->SetId(kLevelUpId);
            mFrontSystem->AddParticle(sequence.Get());
        }
    }
    // The cache is dropped because celebration frames are drawn directly.
    DropCachedImage();
}

void BackgroundMgr::StopCelebration()
{
    mFramesSinceFirework = 0;
    mLastFireworkAngle = 0.0f;
    mCelebrationFrame = 0;
    mFramesUntilFirework = 0;
    ClearFireworks();
    UpdateCelebrationButtons();
}

void BackgroundMgr::UpdateCelebrationButtons()
{
    // Runs each frame from Update, so the hide hook is called every frame that no celebration is
    // running.
    if (mCelebrationFrame < 1 && sHooks.mHideCelebrationButtons)
        sHooks.mHideCelebrationButtons(mLogic);
}

void BackgroundMgr::ClearFireworks()
{
    if (mBackSystem)
        mBackSystem->Clear(0);
    if (mFrontSystem)
        mFrontSystem->Clear(0);
}

void BackgroundMgr::DrawFrontFireworks(Graphics* g)
{
    if (mCelebrationFrame > 0)
        mFrontSystem->Draw(g);
}

ParticleBase* BackgroundMgr::FindLevelUpSequence() const
{
    return mFrontSystem->FindParticle(kLevelUpId);
}

void BackgroundMgr::DrawLevelUpSequence(Graphics* g)
{
    ParticleBase* sequence = FindLevelUpSequence();
    if (mCelebrationFrame > 0 && sequence != nullptr)
        sequence->Draw(g);
}

void BackgroundMgr::ResetLevelUpSequence()
{
    ParticleBase* sequence = FindLevelUpSequence();
    if (sequence != nullptr && sHooks.mResetLevelUpSequence)
        sHooks.mResetLevelUpSequence(sequence);
}

void BackgroundMgr::RefreshLevelUpButtons()
{
    ParticleBase* sequence = FindLevelUpSequence();
    if (mCelebrationFrame > 0 && sequence != nullptr && sHooks.mRefreshLevelUpButtons)
        sHooks.mRefreshLevelUpButtons(sequence);
}

void BackgroundMgr::Sync(DataSync& sync)
{
    bool hasCache = static_cast<bool>(mCacheImage);
    if (sync.GetVersion() >= kCompactStateVersion)
    {
        // On reading, the celebration frame and scroll are cleared first, so fields absent from
        // the stream end at 0.
        if (sync.IsReading())
        {
            mCelebrationFrame = 0;
            SetScrollY(0.0f);
        }
        bool celebrating = mCelebrationFrame > 0;
        float scroll = GetScrollY();
        bool scrolled = scroll != 0.0f;
        sync.SyncBool(hasCache);
        sync.SyncBool(celebrating);
        sync.SyncBool(scrolled);
        sync.AlignToByte();
        if (celebrating)
            sync.SyncLong(mCelebrationFrame);
        if (scrolled)
        {
            sync.SyncFloat(scroll);
            SetScrollY(scroll);
        }
    }
    else
    {
        // The legacy layout can only be read; writing it throws.
        if (sync.IsWriting())
            ThrowOakException("Scenery state is not written in stream version %d", sync.GetVersion());
        sync.SyncBool(hasCache);
        sync.AlignToByte();
        int ignored = 0;
        sync.SyncShort(ignored);
        sync.SyncLong(mCelebrationFrame);
        int count = 0;
        sync.SyncLong(count);
        // Each reference takes at least four bytes.
        if (count < 0 || count > sync.GetReader()->GetLength() / 4)
            ThrowOakException("Scenery state: bad element count %d", count);
        for (int i = 0; i < count; ++i)
            SkipLegacyElementRef(sync);
        float scroll = 0.0f;
        if (sync.GetVersion() >= kLegacyScrollVersion)
            sync.SyncFloat(scroll);
        SetScrollY(scroll);
    }
    if (!sync.IsReading())
        return;
    // After a read, a state without a cache drops it. Otherwise the cache is rendered at once,
    // unless a replay guard is active and the scroll has not changed.
    if (!hasCache)
        DropCachedImage();
    else if (!(mReplayGuard && GetScrollY() == mGuardScroll))
        RenderCache(true);
    UpdateCelebrationButtons();
}

bool BackgroundMgr::IsBossMission() const
{
    const MissionInfo* mission = mLogic != nullptr ? mLogic->GetCurrentMission() : nullptr;
    return mission != nullptr && mission->IsBoss();
}

}
