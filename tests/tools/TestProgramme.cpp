// An external image programme for the tests. It records how it was started
// (working directory and arguments) in the file named by KAVEL_TEST_RECORD
// and ends with the status given in KAVEL_TEST_EXIT.
//
// Started as the resample command line asks,
//   NAME /resize=(WIDTH,HEIGHT) /resample /convert=TARGET
// it resizes the JPEG file NAME to WIDTH x HEIGHT and writes it as TARGET;
// without /convert= it rewrites NAME itself, as mogrify does.
// With KAVEL_TEST_SPOIL set it overwrites NAME with bytes that are no JPEG
// instead, as a programme that breaks down half-way would. With
// KAVEL_TEST_KILL_CALLER set it kills the process that started it, as a
// kill -9 of the program in the middle of the job would, and stops there, so
// that nothing changes after the caller is gone.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include <signal.h>
#include <unistd.h>

#include "imaging/FilterTable.h"
#include "imaging/JPEGImage.h"
#include "imaging/Resampler.h"

namespace {

struct ResampleJob {
    std::string name;
    std::string target;
    int width = -1;
    int height = -1;
    bool resample = false;

    bool complete() const { return !name.empty() && width > 0 && height > 0 && resample; }
};

void record(const char* recordPath, const std::vector<std::string>& arguments) {
    std::ofstream out(recordPath, std::ios::app);
    char cwd[4096];
    out << "cwd=" << (getcwd(cwd, sizeof cwd) ? cwd : "?") << '\n';
    for (const std::string& argument : arguments) out << "arg=" << argument << '\n';
    out << "---\n";
}

ResampleJob readJob(const std::vector<std::string>& arguments) {
    ResampleJob job;
    for (const std::string& argument : arguments) {
        const std::string_view text = argument;
        if (text.starts_with("/resize=(")) {
            std::sscanf(argument.c_str(), "/resize=(%d,%d)", &job.width, &job.height);
        } else if (text.starts_with("/convert=")) {
            job.target = argument.substr(text.find('=') + 1);
        } else if (text == "/resample") {
            job.resample = true;
        } else if (job.name.empty()) {
            job.name = argument;
        }
    }
    return job;
}

void resize(const ResampleJob& job) {
    kavel::TJPEGImage source;
    source.LoadJpegFile(job.name);
    kavel::Picture picture(job.width, job.height);
    const kavel::ResampleFilter& filter = kavel::FilterTable[static_cast<std::size_t>(kavel::FindFilter("Triangle"))];
    kavel::ResampleBitmap(source.Pixels(), picture, filter.function, filter.support);
    kavel::TJPEGImage result;
    result.TakePicture(std::move(picture));
    result.SaveJpegFile(job.target.empty() ? job.name : job.target, kavel::LinkAtTarget::Replace);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (const char* recordPath = std::getenv("KAVEL_TEST_RECORD")) record(recordPath, arguments);
    if (std::getenv("KAVEL_TEST_KILL_CALLER")) {
        kill(getppid(), SIGKILL);
        return 0;
    }
    const ResampleJob job = readJob(arguments);
    if (std::getenv("KAVEL_TEST_SPOIL") && !job.name.empty()) {
        std::ofstream(job.name, std::ios::binary | std::ios::trunc) << "spoilt";
    } else if (job.complete()) {
        try {
            resize(job);
        } catch (const std::exception& error) {
            std::cerr << error.what() << '\n';
            return 2;
        }
    }
    const char* status = std::getenv("KAVEL_TEST_EXIT");
    return status ? std::atoi(status) : 0;
}
