// An external image programme for the tests. It records how it was started
// (working directory and arguments) in the file named by KAVEL_TEST_RECORD
// and ends with the status given in KAVEL_TEST_EXIT.
#include <cstdlib>
#include <fstream>

#include <unistd.h>

int main(int argc, char** argv) {
    if (const char* record = std::getenv("KAVEL_TEST_RECORD")) {
        std::ofstream out(record, std::ios::app);
        char cwd[4096];
        out << "cwd=" << (getcwd(cwd, sizeof cwd) ? cwd : "?") << '\n';
        for (int i = 1; i < argc; ++i) out << "arg=" << argv[i] << '\n';
        out << "---\n";
    }
    const char* status = std::getenv("KAVEL_TEST_EXIT");
    return status ? std::atoi(status) : 0;
}
