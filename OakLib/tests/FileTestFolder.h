#pragma once
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <system_error>
#include <unistd.h>

// A fresh folder named after the running test and the process, under the
// test temp folder; removed with everything in it when the object goes.
class FileTestFolder
{
public:
    // A death test in the "threadsafe" style runs its whole body again in a
    // child process that never removes its folder: such a test names its
    // folder without the process, so that the child uses the parent's.
    enum class Owner
    {
        kThisProcess,
        kSharedWithDeathTestChild
    };

    explicit FileTestFolder(Owner owner = Owner::kThisProcess)
    {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        mPath = testing::TempDir() + "oak_" + info->test_suite_name() + "_" + info->name();
        if (owner == Owner::kThisProcess)
            mPath += "_" + std::to_string(::getpid());
        Remove();
        std::error_code error;
        if (!std::filesystem::create_directories(mPath, error))
            ADD_FAILURE() << "could not create " << mPath << ": " << error.message();
    }
    ~FileTestFolder() { Remove(); }
    FileTestFolder(const FileTestFolder&) = delete;
    FileTestFolder& operator=(const FileTestFolder&) = delete;

    const std::string& Path() const { return mPath; }
    // The folder's path joined with a relative name.
    std::string operator/(const std::string& name) const { return mPath + "/" + name; }

    // Writes bytes as the file name inside the folder, making the folders on
    // the way; returns its path.
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        const std::string path = *this / name;
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
        WriteFile(path, bytes);
        return path;
    }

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
        std::error_code error;
        std::filesystem::remove_all(mPath, error);
        if (error)
            ADD_FAILURE() << "could not remove " << mPath << ": " << error.message();
    }

    std::string mPath;
};

// A disk that takes no more bytes, while it lives: this process may write
// no file past maxBytes (a write beyond fails as on a full disk; the signal
// that would end the process is ignored meanwhile). Reads, renames and
// removals go on.
class FullDisk
{
public:
    explicit FullDisk(rlim_t maxBytes = 0)
    {
        ::getrlimit(RLIMIT_FSIZE, &mOld);
        mOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = mOld;
        small.rlim_cur = maxBytes;
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    ~FullDisk()
    {
        ::setrlimit(RLIMIT_FSIZE, &mOld);
        std::signal(SIGXFSZ, mOldHandler);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    rlimit mOld{};
    void (*mOldHandler)(int) = nullptr;
};
