// What changes a shot or frames a level: the power-ups acting on the level,
// the border, the do-over, the spawn sequence of a mission level's opening,
// the level-won destruction and the level's key commands.
#include "levels/LevelInstance.h"
#include "ParticleSystem.h"
#include "app/LarkAppBase.h"
#include "common/ResourceIds.h"
#include "effects/BlockSpawnParticle.h"
#include "effects/PowerupButtonParticle.h"
#include "graphics/Graphics.h"
#include "math/Interpolation.h"
#include "objects/BlockRect.h"
#include "objects/GameObj.h"
#include "objects/Material.h"
#include "objects/MyBall.h"
#include "objects/Paddle.h"
#include "objects/WaterBall.h"
#include "play/Board.h"
#include "play/GameLogic.h"
#include "text/StringFormat.h"

#include <algorithm>
#include <cmath>

namespace Lark
{

namespace
{

constexpr int kDoOverDialogId = 10;
constexpr float kHalfPi = 1.5707964f;
constexpr float kPi = 3.1415927f;
constexpr float kHalfDegree = 0.008726646f;
constexpr int kGuideSweeps = 720;

// One block of the spawn sequence. Entries sort by key, then by order
// number (unique, so the block address never decides).
struct SpawnEntry
{
    // Keys of blocks that are not first-order edge blocks are 1e20, above any edge key, so those
    // blocks sort after every edge block and then by mOrder, which is spawn order times 1000 plus
    // the running count.
    float mKey;
    int mOrder;
    BlockRect* mBlock;

    bool operator<(const SpawnEntry& other) const
    {
        if (mKey != other.mKey)
            return mKey < other.mKey;
        if (mOrder != other.mOrder)
            return mOrder < other.mOrder;
        return mBlock < other.mBlock;
    }
};

// One piece of the border: its radius, its position and its rotation. Pieces with a nonzero
// rotation stand upright and are made infinite upwards.
struct BorderPlace
{
    int mRadius;
    float mX;
    float mY;
    float mRotation;
};

// In insertion order; each goes to the front of the list.
const BorderPlace kBorderPlaces[5] = {
    {13, 795.0f, 596.0f, 0.0f},
    {13, 5.0f, 596.0f, 0.0f},
    {800, 400.0f, 595.0f, 0.0f},
    {600, 795.0f, 300.0f, kHalfPi},
    {600, 5.0f, 300.0f, kHalfPi},
};

// Matches rotations within 0.01 radians, so angles stored with small float error still count as
// upright or flat.
bool Near(float a, float b)
{
    return std::fabs(a - b) <= 0.01f;
}

// Blocks of the first spawn order at the screen's edges come in first, from
// the left edge rightwards; the others follow in their order.
float SpawnKey(const BlockRect* block)
{
    if (block->GetSpawnOrder() != 1)
        return 1e20f;
    float r = block->GetRotation();
    bool upright = Near(r, kHalfPi) || Near(r, 3.0f * kHalfPi);
    bool flat = Near(r, 0.0f) || Near(r, kPi);
    bool edge = (upright && (block->mMinX <= 20.0f || block->mMaxX >= 780.0f)) || (flat && block->mMinY >= 560.0f);
    if (!edge)
        return 1e20f;
    Vec2 p = block->GetPosition();
    volatile float across = p.x * 1e9f;
    volatile float down = p.y * 10000.0f;
    return p.x <= 400.0f ? across + down : across - down;
}

bool IsOrb(const PhysObj* obj)
{
    return obj->GetClassType() == WaterBall::kClassType;
}

bool IsBlock(const PhysObj* obj)
{
    return obj->GetClassType() == BlockRect::kClassType;
}

}

// While a boss orb is present the call is ignored, so a boss level keeps the zero power-ups that
// UpdateBossState set.
void LevelInstance::SetPowerups(PowerupBits bits)
{
    if (mBossOrbPresent)
        return;
    mActivePowerups = bits;
    mPowerupList = mLogic != nullptr ? mLogic->GetProfilePowerupList() : std::vector<int>();
}

// Pushes mActivePowerups to the board and the paddle, and rebuilds the border to match. The hint
// particle is recreated on each call. It appears only on the first shot with no refunds, only when
// two or more power-ups are active, and only when the logic allows the hint.
void LevelInstance::ApplyPowerups()
{
    if (mBoard != nullptr)
        mBoard->PowerupsChanged(mActivePowerups);
    if (mPaddle)
        mPaddle->ApplyPowerups();
    // Balls already waiting on the paddle were made under the old power-ups, so they are removed
    // and the paddle starts its shot again.
    if (!mBalls.empty() && mPlayState == kWaitingForShot && mPaddle)
    {
        RemoveAllBalls();
        mPaddle->OnStartShot();
    }
    SetBorder((mActivePowerups & kPowerupBorder) != 0);
    ParticleSystem* particles = mLogic != nullptr ? mLogic->GetParticleMgr() : nullptr;
    if (particles == nullptr)
        return;
    particles->RemoveParticlesById(PowerupButtonParticle::kId);
    bool firstShot = mShotsTaken == 1 && mRefunds == 0;
    if (firstShot && CountActivePowerups(mActivePowerups) >= 2 && mLogic->AllowsPowerupHint())
        particles->AddParticle(new PowerupButtonParticle(mPaddle.Get(), mActivePowerups, mPowerupList));
}

// Existing border blocks are switched on or off in place and recharged. New ones are made only
// when none exist and the border is wanted, so turning the border off never deletes blocks.
void LevelInstance::SetBorder(bool on)
{
    bool found = false;
    for (RefPtr<PhysObj>& obj : mObjects)
    {
        if (!IsBlock(obj.Get()) || !static_cast<BlockRect*>(obj.Get())->IsBorder())
            continue;
        found = true;
        BlockRect* block = static_cast<BlockRect*>(obj.Get());
        if (block->IsCollidable() != on || block->IsVisible() != on)
        {
            block->SetCollidable(on);
            block->SetVisible(on);
        }
        block->RechargeBorder();
    }
    if (!found && on)
        MakeBorderBlocks();
}

void LevelInstance::MakeBorderBlocks()
{
    for (const BorderPlace& place : kBorderPlaces)
    {
        RefPtr<BlockRect> block(new BlockRect());
        block->SetBorder(true);
        block->SetRadius(place.mRadius, false);
        block->SetMaterialType(kMaterialForceField, true, true);
        Vec2 position(place.mX, place.mY);
        block->SetPosition(&position);
        block->SetRotation(place.mRotation);
        block->SetInfiniteUp(place.mRotation != 0.0f);
        AddObjectAt(block.Get(), 0);
    }
}

// With the boost power-up, the dialog can open while mDoOverCount is 0 or 1. Without boost, it
// opens once, until mDoOverUsed is set. The current thumbnail goes into slot 1; slot 0 holds the
// one taken at launch.
bool LevelInstance::ShowDoOverDialog()
{
    if ((mActivePowerups & kPowerupDoOver) == 0 || mLogic == nullptr)
        return false;
    bool boost = (mActivePowerups & kPowerupBoost) != 0;
    if (boost ? mDoOverCount > 1 : mDoOverUsed)
        return false;
    AssignWrappedImage(mDoOverImages[1], mLogic->MakeThumbnailImage(), true);
    // The shot's end waits for the answer instead of asking again.
    mDoOverPending = mLogic->OpenDoOverDialog();
    return mDoOverPending;
}

void LevelInstance::CloseDoOverDialog(bool declined)
{
    // Held: the dialog that asks may be the last holder of this level.
    RefPtr<LevelInstance> hold(this);
    if (mApp != nullptr)
        mApp->KillDialog(kDoOverDialogId);
    ResolveDoOver(declined);
}

// Declining drops the snapshot and starts a fresh shot. Accepting within the limit (count 0, or 0
// to 1 with boost) rewinds to the last replay start and counts the do-over. Past the limit, the
// saved snapshot is restored instead and a new shot starts.
void LevelInstance::ResolveDoOver(bool declined)
{
    mDoOverPending = false;
    if (declined)
    {
        mDoOverSnapshot.Reset();
        StartShot();
        return;
    }
    bool boost = (mActivePowerups & kPowerupBoost) != 0;
    if (mDoOverCount <= (boost ? 1 : 0))
    {
        if (mLogic != nullptr)
            mLogic->RestoreLastReplayStart();
        mDoOverUsed = true;
        ++mDoOverCount;
        return;
    }
    if (mLogic != nullptr)
        mLogic->RestoreSnapshot(mDoOverSnapshot);
    mDoOverSnapshot.Reset();
    StartShot();
}

// Only slots 0 and 1 exist. An empty slot gives null, as does any other index.
MemoryImage* LevelInstance::GetDoOverImage(int index) const
{
    if (index < 0 || index > 1 || !mDoOverImages[index])
        return nullptr;
    return mDoOverImages[index]->Get();
}

// Draws the label at both bottom corners, the right copy right-aligned to x 780. It is hidden
// during celebration frames. From the second do-over on, the count is added, as in "Do Over 2".
void LevelInstance::DrawDoOverText(Graphics* g)
{
    if (!mDoOverUsed || FONT_ACME_NORMAL_OUTLINE_PLAIN == nullptr)
        return;
    if (mLogic != nullptr && mLogic->GetCelebrationFrame() > 0)
        return;
    std::string text = "Do Over";
    if (mDoOverCount >= 2)
        text += FormatString(" %d", mDoOverCount);
    LarkString label(text);
    g->SetFont(FONT_ACME_NORMAL_OUTLINE_PLAIN);
    g->SetColor(Color::ColorFromInt(0xFFFFFF));
    g->DrawString(label, 20, 580);
    g->DrawString(label, 780 - g->StringWidth(label), 580);
}

// The immediate form skips the flights: spawn-ordered blocks wait 1 frame, and orbs start their
// spawn with 50 and mode 1.
void LevelInstance::StartSpawnSequence(bool immediate)
{
    mSpawnSequenceRunning = true;
    if (immediate)
    {
        for (RefPtr<PhysObj>& obj : mObjects)
        {
            if (IsBlock(obj.Get()) && static_cast<BlockRect*>(obj.Get())->HasSpawnOrder())
                static_cast<BlockRect*>(obj.Get())->SetSpawnDelay(1);
            else if (IsOrb(obj.Get()))
                static_cast<WaterBall*>(obj.Get())->StartSpawn(50, false, 1);
        }
        return;
    }
    float sumX = 0.0f;
    float sumY = 0.0f;
    int orbs = 0;
    for (RefPtr<PhysObj>& obj : mObjects)
    {
        if (!IsOrb(obj.Get()))
            continue;
        Vec2 p = obj->GetPosition();
        sumX += p.x;
        sumY += p.y;
        ++orbs;
    }
    // A level without orbs has no source for the flights, so the sequence ends before it starts.
    if (orbs == 0)
    {
        mSpawnSequenceRunning = false;
        return;
    }
    Vec2 centroid(sumX / static_cast<float>(orbs), sumY / static_cast<float>(orbs));
    WaterBall* focus = nullptr;
    float best = 0.0f;
    for (RefPtr<PhysObj>& obj : mObjects)
    {
        if (!IsOrb(obj.Get()))
            continue;
        WaterBall* orb = static_cast<WaterBall*>(obj.Get());
        Vec2 p = orb->GetPosition();
        float dx = p.x - centroid.x;
        float dy = p.y - centroid.y;
        // Non-boss orbs get 1e10 added, so any boss orb beats every plain orb. Among equals, the
        // nearest to the centroid wins. Ties keep the first found because the test is strict.
        float distance = dx * dx + dy * dy + (orb->IsBoss() ? 0.0f : 1e10f);
        if (focus == nullptr || distance < best)
        {
            focus = orb;
            best = distance;
        }
    }
    bool anyBlock = false;
    int largest = SpawnBlocksFrom(focus, anyBlock);
    if (mObjects.empty())
        return;
    // Orbs wait until 10 frames after the last block has landed, or 10 frames when there are no
    // blocks. Only the focus orb gets the flag, and only when blocks fly from it.
    int delay = anyBlock ? largest + 10 : 10;
    for (RefPtr<PhysObj>& obj : mObjects)
    {
        if (!IsOrb(obj.Get()))
            continue;
        WaterBall* orb = static_cast<WaterBall*>(obj.Get());
        orb->StartSpawn(delay, anyBlock && orb == focus, 0);
    }
}

// Sorts the spawn-ordered blocks by SpawnKey and order, then gives each one a flight particle from
// the focus orb. Each block's spawn delay is its start offset plus the flight's duration, so the
// block appears as its flight ends. Returns the largest such delay and sets anyBlock when any
// block was found.
int LevelInstance::SpawnBlocksFrom(PhysObj* focus, bool& anyBlock)
{
    std::vector<SpawnEntry> entries;
    for (RefPtr<PhysObj>& obj : mObjects)
    {
        if (!IsBlock(obj.Get()))
            continue;
        BlockRect* block = static_cast<BlockRect*>(obj.Get());
        if (!block->HasSpawnOrder())
            continue;
        int running = static_cast<int>(entries.size()) + 1;
        entries.push_back(SpawnEntry{SpawnKey(block), block->GetSpawnOrder() * 1000 + running, block});
    }
    std::sort(entries.begin(), entries.end());
    int n = static_cast<int>(entries.size());
    anyBlock = n > 0;
    // The spread of start offsets grows by 30 frames per block, held between 50 and 150: 1 block
    // gives 50, 3 give 90, and 5 or more give 150.
    int d = std::min(std::max(30 * n, 50), 150);
    ParticleSystem* particles = mLogic != nullptr ? mLogic->GetParticleMgr() : nullptr;
    int largest = 0;
    for (int j = 0; j < n; ++j)
    {
        BlockRect* block = entries[j].mBlock;
        // Entry j's start offset is InterpolateInt over j with 20 and d as bounds, so later
        // entries in sort order start their flights later.
        int t = InterpolateInt(j, 20, d, n);
        int flight = BlockSpawnParticle::FlightDuration(block->GetLength());
        RefPtr<BlockSpawnParticle> particle(new BlockSpawnParticle(static_cast<WaterBall*>(focus), block, flight));
        particle->SetStartTime(-t);
        if (particles != nullptr)
            particles->AddParticle(particle.Get());
        int spawnDelay = t + particle->GetDuration();
        block->SetSpawnDelay(spawnDelay);
        largest = std::max(largest, spawnDelay);
    }
    return largest;
}

// Zeroes every block's wait and stops each orb's spawn. Nothing is left pending for
// CheckSpawnSequenceEnd to wait on.
void LevelInstance::CancelSpawnSequence()
{
    if (!mSpawnSequenceRunning)
        return;
    mSpawnSequenceRunning = false;
    for (RefPtr<PhysObj>& obj : mObjects)
    {
        if (IsBlock(obj.Get()) && static_cast<BlockRect*>(obj.Get())->HasSpawnOrder())
            static_cast<BlockRect*>(obj.Get())->SetSpawnDelay(0);
        else if (IsOrb(obj.Get()))
            static_cast<WaterBall*>(obj.Get())->StartSpawn(0, false, 0);
    }
}

void LevelInstance::LookAtStartingFlights()
{
    // The level turns the orb, not the flight's particle: what an orb looks
    // at is part of the level's state, which effects switched off or a
    // restored snapshot (whose flights have no particles) must not change.
    WaterBall* source = nullptr;
    // Only the first orb found bringing blocks turns to look.
    for (RefPtr<PhysObj>& obj : mObjects)
        if (IsOrb(obj.Get()) && static_cast<WaterBall*>(obj.Get())->IsBringingBlocks())
        {
            source = static_cast<WaterBall*>(obj.Get());
            break;
        }
    if (source == nullptr)
        return;
    for (RefPtr<PhysObj>& obj : mObjects)
    {
        if (!IsBlock(obj.Get()))
            continue;
        BlockRect* block = static_cast<BlockRect*>(obj.Get());
        // A block's hidden wait ends with its flight, whose particle starts
        // when the wait left equals the flight's length.
        const GameObj* data = GameObj::FromPhysObj(block);
        if (block->HasSpawnOrder() &&
            block->GetSpawnDelay() == BlockSpawnParticle::FlightDuration(block->GetLength()) &&
            data != nullptr && data->IsPlayActive())
            source->LookAtObject(block);
    }
}

// The first shot starts only when no transition is running, no orb is still spawning and no block
// is still waiting. Any one of these returns early, and the check repeats on a later call.
void LevelInstance::CheckSpawnSequenceEnd()
{
    if (!mSpawnSequenceRunning || (mLogic != nullptr && mLogic->HasTransition()))
        return;
    for (RefPtr<PhysObj>& obj : mObjects)
    {
        if (IsOrb(obj.Get()) && static_cast<WaterBall*>(obj.Get())->IsSpawning())
            return;
        if (IsBlock(obj.Get()) && static_cast<BlockRect*>(obj.Get())->GetSpawnDelay() > 0)
            return;
    }
    mSpawnSequenceRunning = false;
    StartShot();
}

// Sounds are muted for the whole sweep, and the earlier setting is restored afterwards. The list
// is copied because destroying objects may change mObjects while the loop runs.
void LevelInstance::DestroyAllObjects(bool keepPaddle)
{
    bool wasSuppressed = gSuppressSounds;
    gSuppressSounds = true;
    if (!keepPaddle && mPaddle)
        mPaddle->SetVisible(false);
    std::vector<RefPtr<PhysObj>> objects = mObjects;
    for (RefPtr<PhysObj>& obj : objects)
    {
        GameObjInterface* game = dynamic_cast<GameObjInterface*>(obj.Get());
        if (game != nullptr)
            game->DestroyNow();
    }
    gSuppressSounds = wasSuppressed;
}

// Goes through the logic's current level, which may be a different instance from this one. Only
// the first visible orb gets the key.
bool LevelInstance::ForwardDebugBallKey(int key)
{
    LevelInstance* level = mLogic != nullptr ? mLogic->GetLevel() : nullptr;
    if (level == nullptr)
        return false;
    for (RefPtr<PhysObj>& obj : level->mObjects)
        if (IsOrb(obj.Get()) && obj->IsVisible())
            return static_cast<WaterBall*>(obj.Get())->DebugBallKey(key);
    return false;
}

void LevelInstance::SettleAfterRestore()
{
    // Snapshots hold no guide path: it is worked out again for the picture.
    // Nothing else changes, so that the restored shot plays on exactly as it
    // was played (the orbs keep their looks, the balls their fades).
    if (mPaddle)
        mPaddle->RedrawGuide();
}

// The power-up key is consumed even when the dialog cannot open, so it never reaches the developer
// keys.
bool LevelInstance::KeyChar(int key)
{
    // Only ASCII letters have a lower case here.
    int lowered = key >= 'A' && key <= 'Z' ? key + ('a' - 'A') : key;
    // Key code 16 is accepted here as well as the letter.
    if (lowered == 'p' || lowered == 16)
    {
        if (mPlayState == kWaitingForShot && mLogic != nullptr)
            mLogic->ShowPowerupDialog(true);
        return true;
    }
    if (mLogic == nullptr || !mLogic->AllowsDeveloperKeys())
        return false;
    return HandleDeveloperKey(lowered, key);
}

// key is the lowered code and typed is the code as pressed, so upper and lower case can differ
// only where typed is checked.
bool LevelInstance::HandleDeveloperKey(int key, int typed)
{
    switch (key)
    {
    case 'u':
    case 21:
        if (!mLogic->HasTransition())
        {
            // Key 'u' hides the results; key code 21 ends the level the same way but keeps them.
            mResultsSuppressed = key == 'u';
            mLogic->OnLevelEnd();
            mLogic->FinishShot();
            EndShot(true);
            // The board then deletes the dialog it set aside for the key.
            gDiscardKeptDialog = true;
        }
        return true;
    case '!':
        // Unlike 'g', this also sets the global guide pass and stores the selection in the logic.
        mActivePowerups ^= kPowerupGuide;
        gGuidePass = (mActivePowerups & kPowerupGuide) != 0 ? 1 : 0;
        mLogic->SetSelectedPowerups(mActivePowerups);
        ApplyPowerups();
        return true;
    case 'g':
        mActivePowerups ^= kPowerupGuide;
        ApplyPowerups();
        return true;
    case '1':
        ForceFirstShotClear();
        return true;
    case '2':
        StartSpawnSequence(false);
        return true;
    case '@':
        TestGuideCoverage();
        return true;
    // While a shot is in play this adds one bonus-ball worth of score. Otherwise lower-case b adds
    // a shot, and upper-case B removes one, never below zero.
    case 'b':
        if (mPlayState == kShotInPlay)
            AddScore(GetBonusBallPoints());
        else if (typed == 'b')
            ++mShotsTaken;
        else if (mShotsTaken > 0)
            --mShotsTaken;
        return true;
    default:
        return false;
    }
}

// Sets up the state of a first-shot clear: one shot, no refunds, no orbs left and orbs no longer
// collidable. Then it shows the result text without letting it be recorded.
void LevelInstance::ForceFirstShotClear()
{
    mFirstResultShown = false;
    mSecondResultShown = false;
    mResultsSuppressed = true;
    mOrbRemaining = false;
    mShotsTaken = 1;
    mRefunds = 0;
    for (RefPtr<PhysObj>& obj : mObjects)
        if (IsOrb(obj.Get()))
            obj->SetCollidable(false);
    ShowClearResult();
}

// Sweeps the guide through 720 steps of half a degree, a full turn, dropping each orb the guide
// path reaches. There are up to two passes, and gGuidePass holds the pass number while each runs.
// Returns 1 when there are no orbs or the first pass reaches them all, otherwise 2, even if some
// orb is never reached.
int LevelInstance::TestGuideCoverage()
{
    if (!mPaddle)
        return 0;
    mPaddle->SetGuide(true);
    mPaddle->OnStartShot();
    std::vector<WaterBall*> open;
    for (RefPtr<PhysObj>& obj : mObjects)
        if (IsOrb(obj.Get()))
            open.push_back(static_cast<WaterBall*>(obj.Get()));
    int pass = 1;
    for (; pass <= 2 && !open.empty(); ++pass)
    {
        gGuidePass = pass;
        for (int i = 0; i < kGuideSweeps && !open.empty(); ++i)
        {
            mPaddle->GuideUpdate(true);
            mPaddle->SetRotation(mPaddle->GetRotation() + kHalfDegree);
            open.erase(std::remove_if(open.begin(), open.end(), [](WaterBall* orb) { return orb->IsOnGuidePath(); }),
                       open.end());
        }
        if (open.empty())
            break;
    }
    gGuidePass = 0;
    return std::min(pass, 2);
}

}
