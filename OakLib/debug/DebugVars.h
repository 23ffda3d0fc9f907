#pragma once
#include "files/FileUtil.h"
#include "text/LarkString.h"
#include "parse/OakParser.h"
#include "core/RefCount.h"
#include "core/RefPtr.h"

#include <map>
#include <string>
#include <vector>

namespace Lark
{

// Named, typed tuning values read from an XML file ("properties/vars.xml"):
// each variable is named by its group's id, '_' and its own id (or its id
// alone in "Global"), and found without regard to case. Filled at start-up
// and only read afterwards.
class DebugVars : public OakParser
{
public:
    enum VarType
    {
        kBool = 0,
        kFloat = 1,
        kInt = 2,
        kUInt = 3,
        kString = 4,
        kLarkString = 5,
        kFloatVec = 6
    };

    class VarInfoBase : public RefCount
    {
    public:
        explicit VarInfoBase(int type) : mType(type) {}
        int mType;
    };

    template<class T>
    class VarInfo : public VarInfoBase
    {
    public:
        VarInfo(int type, const T& value) : VarInfoBase(type), mValue(value) {}
        T mValue;
    };

    DebugVars();
    ~DebugVars() override;

    // Empties the store, the group prefix and allow-redefine.
    void Clear();
    void HandleDocument() override;

    // The entry of that name and type. A missing name throws "Variable not
    // found: %s" and another type "Variable type mismatch: %s" when
    // mustExist is set; else both give null.
    VarInfoBase* FindVar(const std::string& name, int type, bool mustExist);

    // Throw as FindVar with mustExist.
    bool GetBool(const std::string& name);
    float GetFloat(const std::string& name);
    int GetInt(const std::string& name);
    unsigned int GetUInt(const std::string& name);
    const std::string& GetString(const std::string& name);
    const LarkString& GetLarkString(const std::string& name);
    const std::vector<float>& GetFloatVec(const std::string& name);

    // False, with out unchanged, when missing or of another type.
    bool GetBoolOpt(const std::string& name, bool& out);
    bool GetFloatOpt(const std::string& name, float& out);
    bool GetIntOpt(const std::string& name, int& out);
    bool GetUIntOpt(const std::string& name, unsigned int& out);
    bool GetStringOpt(const std::string& name, std::string& out);
    bool GetLarkStringOpt(const std::string& name, LarkString& out);
    bool GetFloatVecOpt(const std::string& name, std::vector<float>& out);

    // A comma list of floats. With strict a piece that is no float throws
    // "Float expected"; without it gives 0.
    static void ParseFloatVec(std::vector<float>& out, const LarkString& text, bool strict);

    bool mAllowRedefine;

private:
    template<class T>
    T& Get(const std::string& name, int type);
    template<class T>
    bool GetOpt(const std::string& name, int type, T& out);
    void ReadGroup(bool withPrefix);
    // True when the current element was one that may stand anywhere.
    bool HandleCommonElement();
    void ReadSettings();
    void ReadVariable(int type);
    LarkString ReadTextValue();

    std::string mGroupPrefix;
    std::map<std::string, RefPtr<VarInfoBase>, NoCaseLess> mVars;
};

// The game's one store of tuning values, filled at start-up and read-only
// afterwards. Deliberately fixed: the game builds its tuning tables from
// built-in texts, so the store stays empty.
extern DebugVars gDebugVars;

}
