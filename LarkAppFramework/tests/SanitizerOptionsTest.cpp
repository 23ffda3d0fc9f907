// The sanitizer builds' AddressSanitizer defaults (app/SanitizerDefaults.cpp):
// a program whose thread-local block of a dlopen'ed library begins 16 bytes
// into a page still ends with a leak check that runs to its end and finds
// a leak. The block is put there, and a block leaked, on purpose in a child
// process (this program running the disabled probe test), whose report at
// exit the test reads.
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace
{

#if defined(__SANITIZE_ADDRESS__)

// The probe library's block size (tests/support/ThreadLocalProbe.cpp).
constexpr size_t kProbeSize = 24;
constexpr uintptr_t kPage = 4096;
// Where glibc before 2.25 put its allocation header: the runtime's guess.
constexpr uintptr_t kGuessedOffset = 16;
constexpr const char* kLanded = "@probe landed";
// The size of the block the child leaks, as the leak check reports it.
constexpr size_t kLeakSize = 4321;
void* volatile gLeaked = nullptr;

using ProbeBlock = char* (*)();

// Takes blocks of the probe's size from the allocator, which hands out one
// size's blocks side by side in a fresh run, until the next one would begin
// kGuessedOffset into a page; then the probe's block is made, by this
// thread's first touch. Whether it landed there.
bool MakeProbeBlockAtTheGuessedOffset(ProbeBlock probe)
{
    std::vector<void*> taken;
    taken.reserve(1 << 16);
    uintptr_t last = 0;
    uintptr_t step = 0;
    while (taken.size() < taken.capacity())
    {
        void* block = std::malloc(kProbeSize);
        taken.push_back(block);
        const uintptr_t at = reinterpret_cast<uintptr_t>(block);
        if (last != 0 && at - last == step && (at + step) % kPage == kGuessedOffset)
            break;
        step = at - last;
        last = at;
    }
    const uintptr_t made = reinterpret_cast<uintptr_t>(probe());
    for (void* block : taken)
        std::free(block);
    return made % kPage == kGuessedOffset;
}

// Runs the probe test in a child process, its output (both streams) into
// the log, with the leak check on whatever the run's options say; false
// when it could not be started.
bool RunProbe(const std::string& log, int& status)
{
    std::vector<std::string> environment;
    std::string options = "ASAN_OPTIONS=detect_leaks=1";
    for (char** entry = environ; *entry != nullptr; ++entry)
    {
        const std::string text = *entry;
        if (text.rfind("ASAN_OPTIONS=", 0) == 0)
            options = text + ":detect_leaks=1";
        else
            environment.push_back(text);
    }
    environment.push_back(options);
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string exe = "/proc/self/exe";
    std::string filter = "--gtest_filter=SanitizerOptionsProbe.DISABLED_ThreadLocalBlockAtTheGuessedOffset";
    std::string disabled = "--gtest_also_run_disabled_tests";
    char* argv[] = {exe.data(), filter.data(), disabled.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 && waitpid(pid, &status, 0) == pid;
}

#endif

}

// Run only by the test below, as a child process.
TEST(SanitizerOptionsProbe, DISABLED_ThreadLocalBlockAtTheGuessedOffset)
{
#if defined(__SANITIZE_ADDRESS__)
    void* library = dlopen(GLIMMER_THREAD_LOCAL_PROBE, RTLD_NOW);
    ASSERT_NE(library, nullptr) << dlerror();
    auto probe = reinterpret_cast<ProbeBlock>(dlsym(library, "ThreadLocalProbeBlock"));
    ASSERT_NE(probe, nullptr);
    // Each try in a thread of its own (a thread makes its block once); the
    // thread whose block landed stays, with its block, until the leak check
    // at exit looks at it.
    for (int tries = 0; tries < 20; ++tries)
    {
        // Shared with the thread, which may still be inside set_value when
        // the answer is read.
        auto landed = std::make_shared<std::promise<bool>>();
        std::future<bool> result = landed->get_future();
        std::thread thread([probe, landed] {
            const bool there = MakeProbeBlockAtTheGuessedOffset(probe);
            landed->set_value(there);
            while (there)
                pause();
        });
        if (result.get())
        {
            thread.detach();
            // Allocated and forgotten by a thread that has ended, so that no
            // stack or register holds it.
            std::thread([] {
                gLeaked = std::malloc(kLeakSize);
                gLeaked = nullptr;
            }).join();
            std::printf("%s\n", kLanded);
            std::fflush(stdout);
            return;
        }
        thread.join();
    }
    FAIL() << "no probe block began " << kGuessedOffset << " bytes into a page";
#endif
}

TEST(SanitizerOptions, ALibrarysThreadLocalBlockSixteenBytesIntoAPageLeavesTheLeakCheckAtExitWhole)
{
#if defined(__SANITIZE_ADDRESS__)
    TestFolder folder;
    const std::string log = folder.Path() + "/child.txt";
    int status = 0;
    ASSERT_TRUE(RunProbe(log, status));
    std::ifstream in(log);
    std::stringstream printed;
    printed << in.rdbuf();
    const std::string report = printed.str();
    ASSERT_NE(report.find(kLanded), std::string::npos) << report;
    EXPECT_EQ(report.find("LeakSanitizer has encountered a fatal error"), std::string::npos) << report;
    EXPECT_NE(report.find("Direct leak of " + std::to_string(kLeakSize) + " byte(s)"), std::string::npos)
        << report;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << "a leak fails the program";
#else
    GTEST_SKIP() << "only sanitizer builds carry AddressSanitizer's defaults";
#endif
}
