// Decodes a JPEG file, resamples it to a width and encodes the result, timing
// each step; bench/resize-vs-peers holds the times against other programs.
//
//   kavel_resize [--repeat N] [--fast] [--quality Q] [--filter NAME] WIDTH INPUT OUTPUT
//
// Prints the milliseconds of each step's fastest run out of N, one step a
// line, and the first run's resample time, which includes making the weight
// tables that later runs of the same size reuse.

#include "imaging/FilterTable.h"
#include "imaging/JPEGImage.h"
#include "imaging/Resampler.h"
#include "imaging/SizeRules.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Options {
    int repeat = 5;
    bool fast = false;
    int quality = 90;
    std::string filter = "Lanczos3";
    int width = 0;
    std::string input;
    std::string output;
};

struct StepTimes {
    double decode = 0;
    double resample = 0;
    double encode = 0;
};

int positiveNumber(const std::string& text) {
    const int value = std::stoi(text);
    if (value < 1) throw std::invalid_argument("not a positive number: " + text);
    return value;
}

Options parseOptions(int argc, char** argv) {
    Options options;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const auto value = [&] {
            if (++i >= argc) throw std::invalid_argument(argument + " needs a value");
            return std::string(argv[i]);
        };
        if (argument == "--repeat")
            options.repeat = positiveNumber(value());
        else if (argument == "--fast")
            options.fast = true;
        else if (argument == "--quality")
            options.quality = positiveNumber(value());
        else if (argument == "--filter")
            options.filter = value();
        else
            positional.push_back(argument);
    }
    if (positional.size() != 3)
        throw std::invalid_argument(
            "usage: kavel_resize [--repeat N] [--fast] [--quality Q] [--filter NAME] WIDTH INPUT OUTPUT");
    options.width = positiveNumber(positional[0]);
    options.input = positional[1];
    options.output = positional[2];
    if (kavel::FindFilter(options.filter) < 0) throw std::invalid_argument("unknown filter " + options.filter);
    return options;
}

template <class Step>
double millisecondsOf(Step&& step) {
    const auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

StepTimes runOnce(const Options& options) {
    StepTimes times;
    kavel::TJPEGImage source;
    times.decode = millisecondsOf([&] {
        source.LoadJpegFile(options.input);
        source.SetFastDecode(options.fast);
        source.DecodePixels();
    });

    const kavel::Picture& pixels = source.Pixels();
    const kavel::PixelSize size = kavel::FitThumbSize({pixels.width(), pixels.height()}, options.width, 0);
    kavel::Picture scaled(size.width, size.height);
    const auto index = static_cast<std::size_t>(kavel::FindFilter(options.filter));
    const kavel::ResampleFilter& filter = kavel::FilterTable[index];
    times.resample = millisecondsOf([&] { kavel::ResampleBitmap(pixels, scaled, filter.function, filter.support); });

    // Encoded into memory, so the time is the codec's and not the disk's.
    kavel::TJPEGImage result;
    result.SetEncodeQuality(options.quality);
    result.TakePicture(std::move(scaled));
    std::ostringstream encoded;
    times.encode = millisecondsOf([&] { result.SaveJpegStream(encoded); });
    result.SaveJpegFile(options.output, kavel::LinkAtTarget::Replace);
    return times;
}

void report(const std::vector<StepTimes>& runs) {
    const auto fastest = [&](double StepTimes::*step) {
        double best = runs.front().*step;
        for (const StepTimes& run : runs) best = std::min(best, run.*step);
        return best;
    };
    std::printf("decode %.3f\n", fastest(&StepTimes::decode));
    std::printf("resample %.3f\n", fastest(&StepTimes::resample));
    std::printf("encode %.3f\n", fastest(&StepTimes::encode));
    std::printf("first-resample %.3f\n", runs.front().resample);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const Options options = parseOptions(argc, argv);
        std::vector<StepTimes> runs;
        for (int i = 0; i < options.repeat; ++i) runs.push_back(runOnce(options));
        report(runs);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kavel_resize: %s\n", error.what());
        return 1;
    }
}
