#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace kavel {
class TFormMain;
}

namespace kavel::bench {

// count small generated photos (at most 10 000), made once into the cache.
std::filesystem::path SmallPhotos(int count);
// The main window over a scratch home after a scan of photos.
std::unique_ptr<TFormMain> ScannedWindow(const std::filesystem::path& photos);
// Runs work in a child process and hands back the numbers it returned.
std::vector<double> InChild(const std::function<std::vector<double>()>& work);

}  // namespace kavel::bench
