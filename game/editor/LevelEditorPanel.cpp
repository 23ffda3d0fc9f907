// The level editor's property panel: its categories and rows, bound to the
// selected objects by property name, to the editor's own settings and the
// edited level's, or to buttons that run the editor's tools; and its place
// along the editor's bottom or top edge.
#include "editor/LevelEditor.h"

#include "levels/LevelInfo.h"
#include "levels/LevelInstance.h"
#include "objects/GroupObj.h"
#include "objects/ObjLayerMgr.h"

#include "core/RefCount.h"
#include "widgets/PropEditGroup.h"
#include "widgets/PropEditInterface.h"

#include <algorithm>
#include <functional>

namespace Lark
{

namespace
{
// Every Bound and Button row gets this same name, so the name never tells those rows apart.
constexpr const char* kBoundName = "Dummy"; // rows with their own source ignore the name

// A setting of the editor or of the edited level, read and written through
// two functions so that level fields are looked up when used (the level's
// parts may be replaced by an undo while the panel stands).
template<class T>
class Setting : public RefCount, public PropSync
{
public:
    // Numbers are held within minimum..maximum when minimum < maximum.
    Setting(std::function<T()> get, std::function<void(T)> set, T minimum = T(), T maximum = T())
        : mGet(std::move(get)), mSet(std::move(set)), mMinimum(minimum), mMaximum(maximum)
    {
    }

    // Reading and writing both begin from the current value through mGet. When the value is shown,
    // Convert writes that value into text and mSet is not called. When text is entered, Convert
    // parses the text into the value, which is clamped and then passed to mSet. The property name
    // is not used, and the result is always true.
    bool SyncProp(const LarkString&, LarkString& text, bool toText) override
    {
        // The value is read first so that Convert has a number to write out in the to-text
        // direction.
        T value = mGet();
        Convert(&value, text, toText);
        if (toText)
            return true;
        // The default range is T() to T(), so nothing is clamped. A bool Setting is never clamped
        // either, because false < false is false. For example, width 5..1000 turns a typed 2 into
        // 5 and a typed 2000 into 1000.
        if (mMinimum < mMaximum)
            value = std::clamp(value, mMinimum, mMaximum);
        mSet(value);
        return true;
    }

private:
    // These overloads choose the sync helper from T. A Setting of any type other than int32_t,
    // float or bool fails to compile here.
    static void Convert(int32_t* value, LarkString& text, bool toText) { SyncInt(value, text, toText); }
    static void Convert(float* value, LarkString& text, bool toText) { SyncFloat(value, text, toText); }
    static void Convert(bool* value, LarkString& text, bool toText) { SyncBool(value, text, toText); }

    // The getter and setter are called on every sync, so whatever they capture must still be valid
    // each time the panel shows or edits the row.
    std::function<T()> mGet;
    std::function<void(T)> mSet;
    T mMinimum;
    T mMaximum;
};

// The lambdas capture the raw pointer, so the variable must outlive the setting. The panel then
// reads and writes the editor's member in place.
template<class T>
RefPtr<Setting<T>> VariableSetting(T* variable, T minimum = T(), T maximum = T())
{
    return RefPtr<Setting<T>>(new Setting<T>([variable] { return *variable; }, [variable](T v) { *variable = v; },
                                             minimum, maximum));
}

// Adds the rows of the panel in the order the editor offers them.
class PanelBuilder
{
public:
    // Both pointers are borrowed, and the builder lives only while BuildPropertyPanel runs.
    PanelBuilder(PropEditGroup* panel, LevelEditor* editor) : mPanel(panel), mEditor(editor) {}

    // Rows added after this call are filed under this category until the next Category call.
    void Category(const char* name) { mPanel->AddCategory(name); }
    // A property of the selected objects, by name.
    void Text(const char* label, const char* name)
    {
        // No sync object is passed, only the name. Text and Check differ only in the widget kind.
        mPanel->AddProperty(label, name, nullptr, PropEditInterface::KIND_TEXT, nullptr);
    }
    void Check(const char* label, const char* name)
    {
        mPanel->AddProperty(label, name, nullptr, PropEditInterface::KIND_CHECKBOX, nullptr);
    }
    template<class T>
    void Bound(const char* label, const RefPtr<Setting<T>>& setting)
    {
        // A bool setting becomes a checkbox, and an int or float setting becomes a text field.
        const int kind = std::is_same<T, bool>::value ? PropEditInterface::KIND_CHECKBOX : PropEditInterface::KIND_TEXT;
        // The RefPtr passed in is a temporary built by the caller, so only the panel's own
        // reference can keep the setting alive after this statement.
        mPanel->AddProperty(label, kBoundName, setting.Get(), kind, setting.Get());
    }
    // With the default 0..0 range the value is not clamped. For example, grid x and y accept any
    // number.
    void Int(const char* label, int* variable, int minimum = 0, int maximum = 0)
    {
        Bound(label, VariableSetting(variable, minimum, maximum));
    }
    void Bool(const char* label, bool* variable) { Bound(label, VariableSetting(variable)); }
    // Pressing the button runs the given LevelEditor member function on mEditor.
    void Button(const char* label, void (LevelEditor::*command)())
    {
        RefPtr<PropSyncClassButton<LevelEditor>> button(new PropSyncClassButton<LevelEditor>(mEditor, command));
        mPanel->AddProperty(label, kBoundName, button.Get(), PropEditInterface::KIND_BUTTON, button.Get());
    }

private:
    PropEditGroup* mPanel;
    LevelEditor* mEditor;
};
}

// Returns at once when there is no panel. Otherwise the panel is emptied and every category and
// row is added again in one fixed order.
void LevelEditor::BuildPropertyPanel()
{
    if (mPanel == nullptr)
        return;
    // These are read before Clear so that the category chosen on an earlier build can be selected
    // again afterwards.
    const bool hadCategories = !mPanel->mCategories.empty();
    const int index = mPanel->mCurrentCategory;
    mPanel->Clear();
    PanelBuilder b(mPanel, this);

    b.Category("Dimension");
    b.Text("type", "Misc_Type");
    b.Text("radius", "Dim_Radius");
    b.Text("rotation", "Dim_Rotation");
    b.Text("x", "Dim_X");
    b.Text("y", "Dim_Y");
    b.Text("spawn", "Block_SpawnOrder");
    b.Check("inf up", "Block_InfiniteUp");

    b.Category("Boss");
    b.Check("boss", "Orb_Boss");
    b.Text("respawn rate", "Orb_BossRespawnRate");
    b.Text("respawn offset", "Orb_BossRespawnOffset");
    b.Text("respawn id", "Orb_RespawnId");
    b.Text("mat health", "Material_Health");
    b.Text("scale", "Orb_Scale");

    b.Category("Mover");
    b.Text("type", "Mover_Type");
    b.Text("time", "Mover_Time");
    b.Text("radius", "Mover_Radius");
    b.Text("phase", "Mover_Phase");
    b.Text("radius2", "Mover_Radius2");
    b.Text("rot-offset", "Mover_RotOffset");
    b.Text("rot-offset2", "Mover_RotOffset2");

    b.Category("Physics");
    b.Text("id", "PhysObj_UserId");
    b.Text("userint", "PhysObj_UserInt");
    b.Text("bouncy", "PhysObj_Bouncy");
    b.Text("rolly", "PhysObj_Rolly");
    b.Check("visible", "PhysObj_VisColl");

    b.Category("Grid");
    // The grid's x and y have no range.
    b.Int("x", &mGridX);
    b.Int("y", &mGridY);
    b.Int("width", &mGridWidth, 5, 1000);
    b.Int("height", &mGridHeight, 5, 1000);
    // The anchor is held within 0..8, so typing 12 stores 8.
    b.Int("anchor", &mAnchor, 0, 8);

    b.Category("Layer");
    b.Text("obj layers", "LayerObj_Num");
    b.Check("obj cycle", "LayerObj_Cycle");
    // The layer manager is fetched anew on each get or set. With no level, the getters give 0 or
    // false and the setters do nothing.
    auto layers = [this] { return mLevel ? mLevel->GetLayerMgr() : nullptr; };
    // The level file holds these three in 16 bits each.
    const int kStoredShort = 0xFFFF;
    // Typing 70000 is stored as 65535.
    b.Bound("game cycle", RefPtr<Setting<int>>(new Setting<int>(
                              [layers] { return layers() != nullptr ? layers()->GetLayerCount() : 0; },
                              [layers](int v) { if (layers() != nullptr) layers()->SetLayerCount(v); }, 0,
                              kStoredShort)));
    b.Bound("cycle time", RefPtr<Setting<int>>(new Setting<int>(
                              [layers] { return layers() != nullptr ? layers()->GetPeriod() : 0; },
                              [layers](int v) { if (layers() != nullptr) layers()->SetPeriod(v); }, 0,
                              kStoredShort)));
    b.Bound("cycle speed", RefPtr<Setting<int>>(new Setting<int>(
                               [layers] { return layers() != nullptr ? layers()->GetMoveTime() : 0; },
                               [layers](int v) { if (layers() != nullptr) layers()->SetMoveTime(v); }, 0,
                               kStoredShort)));
    // The bool Setting has no range, and it shows false while there is no layer manager.
    b.Bound("ping pong", RefPtr<Setting<bool>>(new Setting<bool>(
                             [layers] { return layers() != nullptr && layers()->IsPingPong(); },
                             [layers](bool v) { if (layers() != nullptr) layers()->SetPingPong(v); })));
    b.Button("Make Train", &LevelEditor::MakeLayerTrain);
    b.Button("Rearrange", &LevelEditor::RearrangeLayers);

    b.Category("Level");
    auto info = [this] { return mLevel ? mLevel->GetLevelInfo() : nullptr; };
    // The level file keeps the par in one byte: a larger one could not be
    // saved.
    b.Bound("par", RefPtr<Setting<int>>(new Setting<int>(
                       [info] { return info() != nullptr ? info()->GetPar() : 0; },
                       [info](int v) { if (info() != nullptr) info()->SetPar(v); }, 0, LevelInfo::kMaxStoredPar)));
    // This captures this rather than a lookup lambda. Start-y has no range and reads 0 with no
    // level.
    b.Bound("start-y", RefPtr<Setting<float>>(new Setting<float>(
                           [this] { return mLevel ? mLevel->GetBallCeiling() : 0.0f; },
                           [this](float v) { if (mLevel) mLevel->SetBallCeiling(v); })));

    b.Category("BlockCircle");
    b.Button("Make", &LevelEditor::MakeBlockCircle);
    // The range allows 1, but MakeBlockCircle builds nothing for fewer than 2 blocks.
    b.Int("num", &mCircleCount, 1, 100);
    b.Int("radius", &mCircleRadius);
    b.Int("size", &mCircleBlockSize, 1, 1000);
    b.Int("start ang", &mCircleStartAngle);
    b.Int("end ang", &mCircleEndAngle);
    b.Bool("move", &mCircleMoves);

    b.Category("Subdivisions");
    // The subdivision count has no range.
    b.Int("num", &mSubdivisionCount);
    b.Button("SubDiv", &LevelEditor::SubdivideBlock);
    b.Button("Dup", &LevelEditor::MakeDuplicates);
    b.Button("SpaceEvenly", &LevelEditor::SpaceEvenly);

    b.Category("Rotation");
    // A whole turn either way: far larger amounts overflow on their way to
    // radians and would turn the selection to no angle a level can hold.
    b.Bound("amount", VariableSetting(&mRotationAmount, -360.0f, 360.0f));
    // Rotates by whatever amount is currently held in mRotationAmount.
    b.Button("Rotate", &LevelEditor::RotateSelection);

    b.Category("SelectGroup");
    b.Text("id", "PhysObj_EditorInt");
    b.Button("New Group", &LevelEditor::NewSelectGroup);
    b.Button("Select", &LevelEditor::SelectGroupOfPrimary);

    b.Category("GroupObj");
    b.Button("New", &LevelEditor::MakeGroupObj);
    b.Button("Update", &LevelEditor::UpdateGroups);
    b.Button("Add Child", &LevelEditor::AddChildrenToGroup);
    // Bound to a global rather than an editor member, so its value is shared by every editor.
    b.Bool("Move Kids", &gGroupMembersFollow);
    b.Bool("Draw Cons", &mDrawConnections);

    b.Category("Border");
    // The choices added straight after this row number the materials from 1 (Wood is 1, Lava is
    // 6). Vine is 4 and ThickVine is 5, the values BorderInset tests.
    b.Int("Type", &mBorderMaterial);
    const char* const materials[] = {"Wood", "Stone", "Steel", "Vine", "ThickVine", "Lava"};
    // The bound 6 equals the number of names in materials.
    for (int i = 0; i < 6; ++i)
        mPanel->AddChoiceInt(i + 1, materials[i]);
    b.Int("Left", &mBorderLeftCount);
    b.Int("Right", &mBorderRightCount);
    b.Int("Bottom", &mBorderBottomCount);
    b.Button("Add", &LevelEditor::AddBorder);
    b.Button("Remove", &LevelEditor::RemoveBorder);

    // Both this category and Border run the same AddBorder and RemoveBorder. This one sets the
    // positions that those commands read.
    b.Category("BorderPos");
    b.Int("Left", &mBorderLeftX);
    b.Int("Top", &mBorderTopY);
    b.Int("Right", &mBorderRightX);
    b.Int("Bottom", &mBorderBottomY);
    b.Button("Add", &LevelEditor::AddBorder);
    b.Button("Remove", &LevelEditor::RemoveBorder);

    // Sorting comes before selection, so the saved index points into the sorted order. Every build
    // sorts the same categories, so the index lands on the same category again.
    mPanel->SortCategories();
    // On the first build, the category is chosen by name because sorting moves Dimension from
    // first place.
    if (hadCategories)
        mPanel->SelectCategory(index);
    else
        mPanel->SelectCategoryByName("Dimension");
}

// Steps through three states: hidden, docked at the bottom, then docked at the top. For example,
// with an editor height of 600 and a panel height of 200, showing it places it at y 400. The next
// call moves it to y 0, because 400+200 < 599 fails. The call after that hides it, because 0+200 <
// 599.
void LevelEditor::CyclePanelPosition()
{
    if (mPanel == nullptr)
        return;
    // The panel keeps its own height through every move, and its width is stretched to the
    // editor's.
    const int height = mPanel->mHeight;
    if (mPanel->mVisible && mPanel->mY + height < mHeight - 1)
        mPanel->SetVisible(false);
    else if (mPanel->mVisible)
        mPanel->Resize(0, 0, mWidth, height);
    else
    {
        mPanel->SetVisible(true);
        mPanel->Resize(0, mHeight - height, mWidth, height);
    }
}

}
