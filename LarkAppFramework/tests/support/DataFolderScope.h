#pragma once

// Points the user data folder at another folder for the life of the guard,
// then back to the one before.

#include "files/PathUtil.h"

#include <string>

class DataFolderScope
{
public:
    explicit DataFolderScope(const std::string& folder) : mSaved(Lark::GetAppDataDir())
    {
        Lark::SetBaseFolder(folder);
    }
    ~DataFolderScope() { Lark::SetBaseFolder(mSaved); }
    DataFolderScope(const DataFolderScope&) = delete;
    DataFolderScope& operator=(const DataFolderScope&) = delete;

private:
    std::string mSaved;
};
