#pragma once
// Relax and duel games on a board of an application with the default
// dialog skin, over small level files written into a fresh folder: a
// paddle, a few blocks and an orb. The level list is a hook that hands out
// the levels in turn.
#include "GameBench.h"
#include "levels/LevelInfo.h"
#include "levels/LevelInstance.h"
#include "objects/BlockRect.h"
#include "objects/GameObjectFactory.h"
#include "objects/Material.h"
#include "objects/Paddle.h"
#include "objects/WaterBall.h"
#include "play/Board.h"
#include "play/DuelLogic.h"
#include "play/RelaxLogic.h"
#include "streams/DataSync.h"
#include "tests/support/SkinTestApp.h"
#include "tests/support/TestFolder.h"
#include "widgets/WidgetManager.h"

#include <string>
#include <vector>

struct RelaxBench
{
    SoundIdScope mSoundIds;
    Lark::SkinTestApp mApp;
    Lark::PhysObjFactoryFn mOldFactory = Lark::gPhysObjFactory;
    TestFolder mFolder;
    Lark::Board* mBoard = MakeBoard(); // in the widget manager; owned here
    std::string mLevelA;
    std::string mLevelB;
    std::string mLevelC;
    std::vector<std::string> mAsked; // the current names the level list was asked with

    RelaxBench()
    {
        Lark::gPhysObjFactory = Lark::CreateGameObject;
        Lark::WidgetManager* manager = mApp.mWidgetManager;
        manager->mAppHasFocus = true;
        mBoard->Resize(0, 0, 1024, 768);
        manager->AddWidget(mBoard);
        manager->SetFocus(mBoard);
        mLevelA = WriteLevel("levels/a.bin", 4, 3);
        mLevelB = WriteLevel("levels/b.bin", 6, 2);
        mLevelC = WriteLevel("levels/c.bin", 8, 2);
        Lark::RelaxLogic::sHooks = Lark::RelaxLogic::Hooks();
        // The next level: B after anything but B, then C.
        Lark::RelaxLogic::sHooks.mNextLevel = [this](int, const std::string& current) {
            mAsked.push_back(current);
            return current == "b.bin" ? mLevelC : mLevelB;
        };
        Lark::gLastRelaxLevel.clear();
        Lark::gKeyCommandActive = false;
        Lark::gNextDuelStarter = 0;
    }
    ~RelaxBench()
    {
        mApp.mWidgetManager->RemoveWidget(mBoard);
        mBoard->SetLogic(nullptr);
        delete mBoard;
        Lark::RelaxLogic::sHooks = Lark::RelaxLogic::Hooks();
        Lark::gLastRelaxLevel.clear();
        Lark::gNextDuelStarter = 0;
        Lark::gPhysObjFactory = mOldFactory;
    }

    // The board's own buttons want a skin with button pictures: it is made
    // before the default skin (which has none) goes back in place.
    static Lark::Board* MakeBoard()
    {
        Lark::ClearGlobalDialogSkin();
        Lark::Board* board = new Lark::Board(nullptr);
        Lark::InstallDefaultDialogSkin();
        return board;
    }

    // A level file of the given par with a paddle, `blocks` blocks and
    // `orbs` orbs; its path.
    std::string WriteLevel(const std::string& name, int par, int blocks, int orbs = 1)
    {
        Lark::RefPtr<Lark::LevelInstance> level(new Lark::LevelInstance(nullptr));
        Lark::RefPtr<Lark::Paddle> paddle(new Lark::Paddle());
        paddle->SetRadius(120, true);
        Lark::Vec2 centre(400.0f, 300.0f);
        paddle->SetPosition(&centre);
        level->AddObject(paddle.Get());
        for (int i = 0; i < blocks; ++i)
        {
            Lark::RefPtr<Lark::BlockRect> block(new Lark::BlockRect());
            block->SetRadius(60, true);
            block->SetMaterialType(Lark::kMaterialVine, true, true);
            Lark::Vec2 p(100.0f + 120.0f * static_cast<float>(i), 540.0f);
            block->SetPosition(&p);
            level->AddObject(block.Get());
        }
        for (int i = 0; i < orbs; ++i)
        {
            Lark::RefPtr<Lark::WaterBall> orb(new Lark::WaterBall());
            orb->SetMaterialType(Lark::kMaterialWood, true);
            Lark::Vec2 o(300.0f + 100.0f * static_cast<float>(i), 80.0f);
            orb->SetPosition(&o);
            level->AddObject(orb.Get());
        }
        level->GetLevelInfo()->SetPar(par);
        Lark::DataSync sync;
        sync.SetWriterMemory(256);
        level->SyncLevelStream(sync);
        const Lark::DataWriter* writer = sync.GetWriter();
        const uint8_t* data = writer->GetData();
        std::vector<uint8_t> bytes(data, data + writer->GetLength());
        level->Clear();
        return mFolder.Write(name, bytes);
    }

    Lark::LevelInstance* Level() { return mBoard->GetLogic()->GetLevel(); }
    Lark::Dialog* DialogOf(int id) { return mApp.GetDialog(id); }
};
