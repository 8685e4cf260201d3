/*
 * Makes photo files with chosen content and file times, and computes local times to compare them
 * with. Both time helpers take the month as 1 to 12 and the full year; one goes through mktime,
 * the other through DateTimeFields.
 */
#include "support/PhotoFiles.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>

#include "metadata/DateTimeFields.h"
#include "support/TempDir.h"

namespace kavel::test {

void writePhoto(const std::string& path, int width, int height, const std::vector<Segment>& segments) {
    JpegOptions options;
    options.segments = segments;
    writeFile(path, encodeJpeg(photoLike(width, height), options));
}

std::time_t localSeconds(int year, int month, int day, int hour, int minute, int second) {
    struct tm fields {};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    // Minus one lets mktime decide whether daylight saving time applies on that date; zero would
    // shift summer times in zones that have it.
    fields.tm_isdst = -1;
    return mktime(&fields);
}

double localDateTime(int year, int month, int day, int hour, int minute, int second) {
    return DateTimeFields{year, month, day, hour, minute, second, 0}.ToValue().value();
}

void setFileTimes(const std::string& path, std::time_t modified, std::time_t accessed) {
    // utimensat takes the access time first, the reverse of the parameters here.
    const struct timespec times[2] = {{accessed, 0}, {modified, 0}};
    if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0)
        throw std::system_error(errno, std::generic_category(), "utimensat " + path);
}

}  // namespace kavel::test
