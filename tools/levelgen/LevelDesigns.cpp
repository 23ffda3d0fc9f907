#include "LevelDesigns.h"

#include "files/FileUtil.h"
#include "levels/LevelInstance.h"
#include "objects/BlockRect.h"
#include "objects/Material.h"
#include "objects/Paddle.h"
#include "objects/WaterBall.h"

#include <cmath>

namespace Lark
{

namespace
{

// Play-field units; y grows downward. The paddle turns about the field's
// centre.
constexpr float kCentreX = 400.0f;
constexpr float kCentreY = 300.0f;
constexpr float kPi = 3.14159265f;

float Radians(float degrees)
{
    return degrees * kPi / 180.0f;
}

// A new orb looks either way at random: the designs turn each towards the
// paddle, which also keeps the files the same from one run to the next.
void AddOrb(LevelInstance& level, float x, float y, int shell)
{
    RefPtr<WaterBall> orb(new WaterBall());
    orb->SetMaterialType(shell, true);
    orb->SetFacing(x < kCentreX ? 1 : 0);
    Vec2 position(x, y);
    orb->SetPosition(&position);
    level.AddObject(orb.Get());
}

// An orb on a circle about the paddle; 0 degrees is to the right, 90 up.
void AddOrbAround(LevelInstance& level, float distance, float degrees, int shell)
{
    float a = Radians(degrees);
    AddOrb(level, kCentreX + distance * std::cos(a), kCentreY - distance * std::sin(a), shell);
}

// rotation in radians: a positive angle lifts the block's right end.
void AddBlock(LevelInstance& level, float x, float y, int length, float rotation, int material)
{
    RefPtr<BlockRect> block(new BlockRect());
    block->SetRadius(length, false);
    block->SetMaterialType(material, false, true);
    Vec2 position(x, y);
    block->SetPosition(&position);
    block->SetRotation(rotation);
    block->RebuildShape();
    level.AddObject(block.Get());
}

void AddPaddle(LevelInstance& level, int length)
{
    RefPtr<Paddle> paddle(new Paddle());
    paddle->SetRadius(length, true);
    Vec2 centre(kCentreX, kCentreY);
    paddle->SetPosition(&centre);
    level.AddObject(paddle.Get());
}

// First level: bare orbs only, an arc above the paddle, one on each side and
// two below, with wooden ramps in the lower corners that send falling balls
// back towards the middle.
void BuildFirstLight(LevelInstance& level)
{
    for (float degrees = 30.0f; degrees <= 150.0f; degrees += 30.0f)
        AddOrbAround(level, 190.0f, degrees, kMaterialNone);
    AddOrb(level, 170.0f, 300.0f, kMaterialNone);
    AddOrb(level, 630.0f, 300.0f, kMaterialNone);
    AddOrb(level, 300.0f, 470.0f, kMaterialNone);
    AddOrb(level, 500.0f, 470.0f, kMaterialNone);
    AddBlock(level, 140.0f, 540.0f, 160, -0.45f, kMaterialWood);
    AddBlock(level, 660.0f, 540.0f, 160, 0.45f, kMaterialWood);
    AddPaddle(level, 180);
}

// Second level: a ring of ten orbs about the paddle, every other one in a
// wooden shell, between two stone walls, over a vine net that catches
// falling balls and grows back each shot.
void BuildTwinFalls(LevelInstance& level)
{
    for (int i = 0; i < 10; ++i)
    {
        int shell = (i % 2 == 0) ? kMaterialWood : kMaterialNone;
        AddOrbAround(level, 200.0f, 18.0f + 36.0f * static_cast<float>(i), shell);
    }
    AddBlock(level, 60.0f, 300.0f, 220, kPi / 2.0f, kMaterialStone);
    AddBlock(level, 740.0f, 300.0f, 220, kPi / 2.0f, kMaterialStone);
    AddBlock(level, 400.0f, 585.0f, 260, 0.0f, kMaterialVine);
    AddPaddle(level, 180);
}

// Third level: two rows of orbs overhead (stone shells at the ends of the
// top row), steel deflectors beneath them, steel-shelled orbs low on each
// side, stone posts in the lower corners and a thick vine along the floor.
void BuildStoneGarden(LevelInstance& level)
{
    const float top[5] = {220.0f, 310.0f, 400.0f, 490.0f, 580.0f};
    for (int i = 0; i < 5; ++i)
    {
        int shell = (i == 0 || i == 4) ? kMaterialStone : kMaterialNone;
        AddOrb(level, top[i], 80.0f, shell);
    }
    const float second[4] = {265.0f, 355.0f, 445.0f, 535.0f};
    for (int i = 0; i < 4; ++i)
        AddOrb(level, second[i], 160.0f, i % 3 == 0 ? kMaterialWood : kMaterialNone);
    AddOrb(level, 130.0f, 420.0f, kMaterialSteel);
    AddOrb(level, 670.0f, 420.0f, kMaterialSteel);
    AddOrb(level, 400.0f, 500.0f, kMaterialNone);
    AddBlock(level, 190.0f, 250.0f, 120, -0.3f, kMaterialSteel);
    AddBlock(level, 610.0f, 250.0f, 120, 0.3f, kMaterialSteel);
    AddBlock(level, 60.0f, 540.0f, 90, 1.2f, kMaterialStone);
    AddBlock(level, 740.0f, 540.0f, 90, -1.2f, kMaterialStone);
    AddBlock(level, 400.0f, 590.0f, 320, 0.0f, kMaterialThickVine);
    AddPaddle(level, 180);
}

}

const std::vector<LevelDesign>& LevelDesigns::GetAll()
{
    static const std::vector<LevelDesign> designs = {
        {"first_light.bin", BuildFirstLight},
        {"twin_falls.bin", BuildTwinFalls},
        {"stone_garden.bin", BuildStoneGarden},
    };
    return designs;
}

const LevelDesign* LevelDesigns::Find(const std::string& path)
{
    for (const LevelDesign& design : GetAll())
    {
        if (StrCompareNoCase(design.mPath, path.c_str()) == 0)
            return &design;
    }
    return nullptr;
}

}
