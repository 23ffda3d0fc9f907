#pragma once

// Works in another folder for the life of the guard, for code that takes
// its paths relative to the working folder as the game does (resources
// from the data folder).

#include <filesystem>
#include <string>

class WorkingFolder
{
public:
    explicit WorkingFolder(const std::string& folder) : mPrevious(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~WorkingFolder() { std::filesystem::current_path(mPrevious); }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    std::filesystem::path mPrevious;
};
