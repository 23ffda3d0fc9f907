#pragma once
#include "PhysObj.h"

#include <unordered_map>
#include <vector>

namespace Lark
{

class GameObj;

// Moving a group moves its members (on) or re-measures their offsets (off,
// the editor's choice). On at start.
extern bool gGroupMembersFollow;
// The groups draw their marker (an editor display).
extern bool gShowGroupMarkers;

// A shapeless object that carries other objects of the level: moving or
// turning it moves and turns its members rigidly about its position. With
// a layer group it keeps one key frame of member offsets per layer entry and
// blends between the current and the target frame. Never collides.
class GroupObj : public PhysObj
{
public:
    static constexpr int kClassType = 108;
    // Groups may hold groups this many levels deep, counting the outermost
    // (the data set's levels use one). A deeper stream is refused, as is
    // one whose groups hold each other. An object may be a member of
    // several groups, one inside another or side by side.
    static constexpr int kMaxNesting = 16;

    // One member's offset from the group's position at the base rotation,
    // and its rotation there.
    struct Offset
    {
        float mX = 0.0f;
        float mY = 0.0f;
        float mRotation = 0.0f;
        void Sync(DataSync& sync);
    };
    struct Member
    {
        Offset mOffset;
        RefPtr<PhysObj> mObject;
        void Sync(DataSync& sync);
    };
    struct KeyFrame
    {
        std::vector<Offset> mOffsets;  // one per member, in member order
        float mRotation = 0.0f;        // the frame's base rotation
        void Sync(DataSync& sync);
    };

    GroupObj();
    ~GroupObj() override;

    void Sync(DataSync& sync) override;
    bool SyncProperty(const LarkString& key, LarkString& text, bool toText) override;
    void Update() override;
    void Draw(Graphics* g) override;
    void SetRotation(float radians) override;
    void ApplyMover() override;
    Vec2 GetPosition() const override { return mPosition; }
    void SetPosition(const Vec2* position) override;
    float GetRotation() const override { return mRotation; }

    // Offsets start at 0 (RecomputeOffsets measures them). An object that
    // is already a member, the group itself, a group that holds this one or
    // a group that would nest the groups deeper than kMaxNesting is not
    // added; an object that a member group holds may be.
    void AddMember(PhysObj* obj);
    // AddMember for the editor, which sees the whole level: obj is taken
    // back when a group among objects that holds this one would then be
    // refused by the reader (nested too deep). True when obj was added.
    bool AddMemberWithin(PhysObj* obj, const std::vector<RefPtr<PhysObj>>& objects);
    void SetMembers(const std::vector<RefPtr<PhysObj>>& objects);
    void RemoveMembersIn(const std::vector<RefPtr<PhysObj>>& objects);
    void AppendMembersTo(std::vector<RefPtr<PhysObj>>& list) const;
    void RecomputeOffsets();
    void ResizeKeyFrames();
    void StoreKeyFrame(KeyFrame& frame) const;
    void StoreCurrentKeyFrame();
    void StoreTargetKeyFrame();
    // Blends the members' offsets from the current key frame (1 - x) to
    // the target frame (x); x <= 0 takes the current frame.
    void ApplyKeyFrame(float x);
    // The editor's lines from the group to each member.
    void DrawMemberLines(Graphics* g) const;

    GameObj* GetGameObj() const { return mGameObj; }
    float GetBaseRotation() const { return mBaseRotation; }
    const std::vector<Member>& GetMembers() const { return mMembers; }
    const std::vector<KeyFrame>& GetKeyFrames() const { return mKeyFrames; }
    const KeyFrame& GetTargetKeyFrame() const { return mTarget; }
    // True when obj is this group or a group that reaches this one through
    // its members.
    bool IsReachableFrom(const PhysObj* obj) const;

private:
    // For each object that placing this group's members reaches, the member
    // record that places it last: an object reached through several groups
    // ends where the last of them puts it, and is placed there only.
    using LastPlacers = std::unordered_map<const PhysObj*, const Member*>;
    // Heights of the groups a check has walked (levels of groups from each
    // down, itself included); 0 while its walk is under way.
    using GroupHeights = std::unordered_map<const GroupObj*, int>;

    void SetMemberOrigin(Member& member, const Vec2& origin);
    // Places a member at the origin, turned to rotation when turn is set;
    // a member group places its own members once.
    void PlaceMember(Member& member, const Vec2& origin, bool turn, float rotation, const LastPlacers* placers);
    // Places every member from its offset, turned by the group's rotation
    // from its base rotation when turn is set. placers is null at the
    // outermost group, which finds them when it holds groups.
    void PlaceMembers(bool turn, const LastPlacers* placers);
    void FindLastPlacers(LastPlacers& placers) const;
    // Position and, when turn is set, rotation at once, members following.
    void MoveTo(const Vec2& position, bool turn, float radians, const LastPlacers* placers);
    void UpdateBounds();
    void SyncMembers(DataSync& sync);
    // What is wrong with the members as read, or null: a missing member,
    // the group among its own members, groups holding each other, nesting
    // deeper than kMaxNesting. Each group below is walked once.
    const char* FindMemberFault() const;
    // FindMemberFault's walk of group, which lies level levels down
    // (this group is level 1); height gets the group's height.
    const char* CheckGroupBelow(const GroupObj* group, int level, GroupHeights& heights, int& height) const;
    void CheckMembersAfterRead();
    static Vec2 MemberOrigin(const PhysObj* obj);

    GameObj* mGameObj;  // owned through the data reference
    float mBaseRotation = 0.0f;
    Vec2 mPosition;
    float mRotation = 0.0f;
    std::vector<Member> mMembers;
    std::vector<KeyFrame> mKeyFrames;
    KeyFrame mTarget;
};

}
