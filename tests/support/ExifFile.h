#pragma once

#include <string>

#include "metadata/TimgData.h"
#include "support/TempDir.h"

namespace kavel::test {

// A container read from a JPEG file made of one Exif APP1 segment with the
// given payload and a COM segment "after" it.
class ExifFile {
public:
    explicit ExifFile(const std::string& payload);

    bool result() const { return result_; }
    TimgData& data() { return data_; }
    TImageInfo& info() { return *data_.ExifData; }

    // The Exif segment's bytes now, as read, and `count` of them at a 1-based position.
    const std::string& segment() const { return data_.ExifBlock->Bytes; }
    const std::string& original() const { return original_; }
    std::string at(int pos, int count) const;

private:
    TempDir dir_;
    TimgData data_;
    bool result_ = false;
    std::string original_;
};

// The date-time value of a valid date and time.
double DateValue(int year, int month, int day, int hour, int minute, int second);

}  // namespace kavel::test
