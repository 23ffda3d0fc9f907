#pragma once

#include "core/RefCount.h"
#include "text/LarkString.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Lark
{

// (value, label): the value is what SyncProp receives when the choice is
// taken, the label what the choice pop-up and the edit field show.
using PropChoiceList = std::vector<std::pair<LarkString, LarkString>>;

// The contract between an editable object and the property editors: each
// property is named by a text key and its value travels as text both ways.
// No virtual destructor: editors never own the objects they edit.
class PropSync
{
public:
    // Returns false, changing nothing, for an unknown key. With toText the
    // property's value replaces text; otherwise text is converted and stored
    // when valid. True means the key is known, not that the value changed.
    virtual bool SyncProp(const LarkString& name, LarkString& text, bool toText) = 0;
    // Appends the choices offered for a key; true when it has any.
    virtual bool GetPropChoices(const LarkString& name, PropChoiceList* choices);

    // Converters for implementers. A text that does not convert, lies out
    // of range, is wide where a number is expected, or gives a float that is
    // not finite ("inf", "nan", past the float's range) leaves the value.
    static void SyncInt(int32_t* value, LarkString& text, bool toText);
    static void SyncHex(int32_t* value, LarkString& text, bool toText);
    static void SyncIntRange(int32_t* value, LarkString& text, bool toText, int32_t minimum, int32_t maximum);
    static void SyncFloat(float* value, LarkString& text, bool toText);
    static void SyncFloatRange(float* value, LarkString& text, bool toText, float minimum, float maximum);
    // The angle is kept in radians and shown in degrees; whole multiples of
    // 45 degrees are stored as exact multiples of pi / 4.
    static void SyncAngle(float* radians, LarkString& text, bool toText);
    // "y" and "n", case sensitive.
    static void SyncBool(bool* value, LarkString& text, bool toText);
    static void SyncLarkString(LarkString* value, LarkString& text, bool toText);
    // Wide characters above 255 become '?'.
    static void SyncString(std::string* value, LarkString& text, bool toText);

protected:
    PropSync() = default;
    ~PropSync() = default;
};

void AddPropChoice(PropChoiceList* choices, const LarkString& value, const LarkString& label);
void AddPropChoiceInt(PropChoiceList* choices, int32_t number, const LarkString& label);
// The label shows the value with its meaning: "1 - Wood".
void AddPropChoiceText(PropChoiceList* choices, const LarkString& value, const LarkString& description);

// Bindings that let a plain variable be edited. The variable is neither owned
// nor copied and must outlive the binding; a property row keeps the binding
// alive through a RefPtr. Every binding ignores the key.
class PropSyncBool : public RefCount, public PropSync
{
public:
    explicit PropSyncBool(bool* value) : mValue(value) {}
    bool SyncProp(const LarkString& name, LarkString& text, bool toText) override;

private:
    bool* mValue;
};

// Range-checked only when maximum > minimum.
class PropSyncFloat : public RefCount, public PropSync
{
public:
    PropSyncFloat(float* value, float minimum, float maximum) : mValue(value), mMinimum(minimum), mMaximum(maximum) {}
    bool SyncProp(const LarkString& name, LarkString& text, bool toText) override;

private:
    float* mValue;
    float mMinimum;
    float mMaximum;
};

// Hexadecimal ignores the range; otherwise range-checked only when
// minimum < maximum.
class PropSyncInt : public RefCount, public PropSync
{
public:
    PropSyncInt(int32_t* value, int32_t minimum, int32_t maximum, bool hexadecimal)
        : mValue(value), mMinimum(minimum), mMaximum(maximum), mHexadecimal(hexadecimal) {}
    bool SyncProp(const LarkString& name, LarkString& text, bool toText) override;

private:
    int32_t* mValue;
    int32_t mMinimum;
    int32_t mMaximum;
    bool mHexadecimal;
};

class PropSyncLarkString : public RefCount, public PropSync
{
public:
    explicit PropSyncLarkString(LarkString* value) : mValue(value) {}
    bool SyncProp(const LarkString& name, LarkString& text, bool toText) override;

private:
    LarkString* mValue;
};

class PropSyncString : public RefCount, public PropSync
{
public:
    explicit PropSyncString(std::string* value) : mValue(value) {}
    bool SyncProp(const LarkString& name, LarkString& text, bool toText) override;

private:
    std::string* mValue;
};

// A command button in a property panel: writing any text calls the member
// operation; reading leaves the text as it is.
template<class T>
class PropSyncClassButton : public RefCount, public PropSync
{
public:
    PropSyncClassButton(T* object, void (T::*command)()) : mObject(object), mCommand(command) {}
    bool SyncProp(const LarkString&, LarkString&, bool toText) override
    {
        if (!toText)
            (mObject->*mCommand)();
        return true;
    }

private:
    T* mObject;
    void (T::*mCommand)();
};

}
