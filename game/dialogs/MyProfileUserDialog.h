#pragma once

#include "profiles/ProfileUserDialog.h"

namespace Lark
{

// The game's select-player dialog: the framework's player list at 500 x 500
// with centred lines and its three buttons stacked above the footer.
class MyProfileUserDialog : public ProfileUserDialog
{
public:
    explicit MyProfileUserDialog(ProfileMgr* manager);
    ~MyProfileUserDialog() override;

    void Resize(int32_t x, int32_t y, int32_t width, int32_t height) override;
};

}
