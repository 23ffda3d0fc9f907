#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// A fresh folder named after the running test, under the test temp folder;
// removed with everything in it when the object goes.
class FileTestFolder
{
public:
    FileTestFolder()
    {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        mPath = testing::TempDir() + "oak_" + info->test_suite_name() + "_" + info->name() + "_" +
                std::to_string(::getpid());
        Remove();
        ::mkdir(mPath.c_str(), 0777);
    }
    ~FileTestFolder() { Remove(); }
    FileTestFolder(const FileTestFolder&) = delete;
    FileTestFolder& operator=(const FileTestFolder&) = delete;

    const std::string& Path() const { return mPath; }
    // The folder's path joined with a relative name.
    std::string operator/(const std::string& name) const { return mPath + "/" + name; }

    // Writes bytes as a whole file (the folders above must exist).
    static void WriteFile(const std::string& path, const std::string& bytes)
    {
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr) << path;
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }

    static std::string ReadFile(const std::string& path)
    {
        std::string bytes;
        FILE* file = std::fopen(path.c_str(), "rb");
        if (file == nullptr)
            return "<missing>";
        char block[4096];
        size_t n;
        while ((n = std::fread(block, 1, sizeof(block), file)) > 0)
            bytes.append(block, n);
        std::fclose(file);
        return bytes;
    }

private:
    void Remove()
    {
        std::string command = "rm -rf '" + mPath + "'";
        if (std::system(command.c_str()) != 0)
            ADD_FAILURE() << "could not remove " << mPath;
    }

    std::string mPath;
};
