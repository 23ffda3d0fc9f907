#pragma once

// The common ground of the tests that open one of the board's dialogs
// without the game application: the default skin's application, the
// game's strings, a board (its logic is the test's own) and a plain
// picture in place of the game's big button picture, which the board's
// own buttons take. The picture and the strings are put back on
// destruction; a test's bench clears the board's logic in its own
// destructor, before its logic goes.

#include "common/LocStrings.h"
#include "common/ResourceIds.h"
#include "graphics/MemoryImage.h"
#include "parse/Localizer.h"
#include "play/Board.h"
#include "tests/support/SkinTestApp.h"

#include <string>

namespace GameTest
{

struct BoardDialogBench
{
    BoardDialogBench()
    {
        Lark::LoadStringTable(std::string(GLIMMER_SOURCE_DATA_DIR) + "/properties/strings.xml");
    }
    ~BoardDialogBench()
    {
        Lark::GetStringTable().Clear();
        Lark::IMAGE_UI_DIALOG_BUTTON_BIG = mOldButtonPicture;
    }
    BoardDialogBench(const BoardDialogBench&) = delete;
    BoardDialogBench& operator=(const BoardDialogBench&) = delete;

    Lark::SkinTestApp mApp;
    Lark::MemoryImage mButtonPicture;
    // Put in before the board is made: the board makes its buttons at once.
    Lark::Image* mOldButtonPicture = PutInButtonPicture(mButtonPicture);
    Lark::Board mBoard{nullptr};

private:
    static Lark::Image* PutInButtonPicture(Lark::MemoryImage& picture)
    {
        picture.Create(120, 90);
        Lark::Image* old = Lark::IMAGE_UI_DIALOG_BUTTON_BIG;
        Lark::IMAGE_UI_DIALOG_BUTTON_BIG = &picture;
        return old;
    }
};

}
