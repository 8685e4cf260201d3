#pragma once

#include <filesystem>
#include <functional>

namespace kavel::test {

// Runs body in a child process and returns what it returned, or -1 when the
// child did not end normally. The body reports through its result:
// assertions in the child do not reach the test.
int RunInChild(const std::function<int()>& body);

// Runs body in a child process that first gives up root, when the tests run
// as root, for the unprivileged user "nobody", so that file permissions bind
// it as they bind users. Returns what body returned, or -1 when the child
// could not drop root or did not end normally.
int RunUnprivileged(const std::function<int()>& body);

// Lets the unprivileged user into the directory and read what it holds.
void OpenToEveryone(const std::filesystem::path& directory);

}  // namespace kavel::test
