#pragma once

// Sets or unsets environment variables for the life of the guard (or until
// Restore), then puts back what each was before, the last change first.

#include <cstdlib>
#include <string>
#include <vector>

class EnvironmentScope
{
public:
    EnvironmentScope() = default;
    EnvironmentScope(const EnvironmentScope&) = delete;
    EnvironmentScope& operator=(const EnvironmentScope&) = delete;
    ~EnvironmentScope() { Restore(); }

    // value null unsets the variable.
    void Set(const std::string& name, const char* value)
    {
        const char* old = std::getenv(name.c_str());
        mSaved.push_back({name, old != nullptr, old != nullptr ? old : ""});
        if (value != nullptr)
            setenv(name.c_str(), value, 1);
        else
            unsetenv(name.c_str());
    }

    void Restore()
    {
        for (auto it = mSaved.rbegin(); it != mSaved.rend(); ++it)
        {
            if (it->mWasSet)
                setenv(it->mName.c_str(), it->mValue.c_str(), 1);
            else
                unsetenv(it->mName.c_str());
        }
        mSaved.clear();
    }

private:
    struct Saved
    {
        std::string mName;
        bool mWasSet;
        std::string mValue;
    };
    std::vector<Saved> mSaved;
};
