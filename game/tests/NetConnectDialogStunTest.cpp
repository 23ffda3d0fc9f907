// The address entry on a real reliable-UDP connection that asks the test's
// own STUN server (coturn on loopback): the public address it shows is the
// connection's socket as the server saw it.
#include "net/NetAddressSource.h"
#include "net/NetConnectDialog.h"

#include "NetConnectionRUDP.h"
#include "../../NetLib/tests/NetTestHelpers.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <memory>
#include <string>
#include <vector>

extern char** environ;

using namespace Lark;

namespace
{

// coturn answering STUN only on a free loopback port; stopped at the end.
class StunServer
{
public:
    StunServer()
    {
        mPort = BoundUDP()->GetLocalPort();
        std::vector<std::string> args = {"turnserver", "--stun-only", "-n", "--no-cli", "--no-tls", "--no-dtls",
                                         "--listening-ip", "127.0.0.1", "--listening-port", std::to_string(mPort),
                                         "--log-file", "stdout", "--no-stdout-log", "--simple-log"};
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(&arg[0]);
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        mSpawned = posix_spawnp(&mPid, "turnserver", &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~StunServer()
    {
        if (!mSpawned)
            return;
        kill(mPid, SIGTERM);
        waitpid(mPid, nullptr, 0);
    }
    bool mSpawned = false;
    pid_t mPid = 0;
    uint16_t mPort = 0;
};

NetConnectionRUDP* gConnection = nullptr;

}

TEST(NetConnectDialogStun, ShowsThePublicAddressTheServerSaw)
{
    StunServer server;
    ASSERT_TRUE(server.mSpawned) << "turnserver (Debian's coturn) is needed";
    SimpleDialog::InstallDefaultSkin();
    RefPtr<NetConnectionRUDP> connection = new NetConnectionRUDP();
    ASSERT_TRUE(connection->OpenSocket(0));
    gConnection = connection.Get();
    connection->StartStun("127.0.0.1:" + std::to_string(server.mPort), false);
    {
        auto source = std::make_unique<NetConnectionAddressSource>([](void*) { return gConnection; }, nullptr);
        NetConnectDialog dialog(nullptr, std::move(source), nullptr);
        // The query repeats its request until coturn is up and answers.
        EXPECT_TRUE(WaitUntil([&] {
            connection->Update();
            dialog.Update();
            return dialog.IsPublicFound() || dialog.IsStunButtonShown();
        }));
        EXPECT_TRUE(dialog.IsPublicFound());
        EXPECT_EQ(dialog.GetPublicText().ToUTF8(), "127.0.0.1:" + std::to_string(connection->GetLocalPort()));
        EXPECT_TRUE(dialog.IsCopyPublicShown());
    }
    gConnection = nullptr;
    SimpleDialog::ClearGlobalSkin();
}
