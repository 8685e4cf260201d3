#pragma once

#include <cstdint>
#include <string>

namespace kavel {

// A log file of timestamped lines filtered by a threshold. Every line is one
// write that has reached the disk when WriteLine returns, so a reader
// following the file sees it at once and a crash loses nothing written.
class TLogFileStream {
public:
    // Opens the file for appending, creating it when missing; truncate
    // empties it first. Throws std::system_error when it cannot be opened.
    TLogFileStream(const std::string& fileName, bool truncate);
    virtual ~TLogFileStream();
    TLogFileStream(const TLogFileStream&) = delete;
    TLogFileStream& operator=(const TLogFileStream&) = delete;

    // Writes at level 1.
    virtual void WriteLine(const std::string& text);
    // Writes "yyyy-mm-dd hh:nn:ss " (local time, when Timestamps), the text
    // and "\r\n", unless level exceeds Level. Throws std::system_error when
    // the write fails.
    virtual void WriteLine(const std::string& text, int level);

    std::uint8_t Level = 1;
    bool Timestamps = true;

private:
    std::string fileName_;
    int fd_ = -1;
};

}  // namespace kavel
