#pragma once
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

// Runs an open, a read or a write of path on a thread of its own, so that
// one waiting for the other end of a named pipe fails the test instead of
// holding it: true with its answer in result when it ended within 20 s;
// else both ends of the pipe are opened and closed again to let it go, and
// the answer is false.
template <class Result> bool Promptly(const std::string& path, std::function<Result()> call, Result& result)
{
    auto task = std::make_shared<std::packaged_task<Result()>>(call);
    std::future<Result> answer = task->get_future();
    std::thread([task]() { (*task)(); }).detach();
    if (answer.wait_for(std::chrono::seconds(20)) == std::future_status::ready)
    {
        result = answer.get();
        return true;
    }
    int other = ::open(path.c_str(), O_RDWR | O_NONBLOCK);
    if (other >= 0)
        ::close(other);
    answer.wait();
    return false;
}
