#pragma once

#include "widgets/Widget.h"

#include <string>

namespace Lark
{

class Board;
class LevelInstance;

// Stands in for the level editor until it lands: a widget over the board
// that says the editor is open; Escape closes it and the board goes on.
class LevelEditorStandIn : public Widget
{
public:
    explicit LevelEditorStandIn(Board* board);
    ~LevelEditorStandIn() override;

    // The editor's working file ("" until the editor lands).
    static std::string GetEditLevelPath() { return std::string(); }
    void LoadLevel(LevelInstance* level) { mLevel = level; }

    void Draw(Graphics* g) override;
    void KeyDown(int32_t key) override;

    Board* mBoard;                   // not owned
    LevelInstance* mLevel = nullptr; // not owned
};

}
