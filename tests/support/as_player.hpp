#pragma once
// Runs a test body as an ordinary player would, so that file permissions
// bind: in this process when it is not root, otherwise in a child that hands
// the given folders to `nobody` and becomes it. Failures in the child fail
// the test; false means no unprivileged user can be had here (skip).
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vr::testing_support {

inline constexpr uid_t kNobody = 65534;

inline bool asPlayer(const std::vector<std::string>& folders, const std::function<void()>& body) {
    if (geteuid() != 0) {
        body();
        return true;
    }
    namespace fs = std::filesystem;
    for (const std::string& folder : folders) {
        if (lchown(folder.c_str(), kNobody, kNobody) != 0) return false;
        std::error_code ec;
        for (const auto& e : fs::recursive_directory_iterator(folder, ec))
            if (lchown(e.path().c_str(), kNobody, kNobody) != 0) return false;
    }
    constexpr int kCannotDrop = 77;
    fflush(stdout);
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(kCannotDrop);
        body();
        fflush(stdout);
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotDrop) return false;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the unprivileged run failed, status " << status;
    return true;
}

}  // namespace vr::testing_support
