#pragma once

namespace kavel {

class InPlacePhoto;

// What a write does when a symbolic link stands at the target's name.
enum class LinkAtTarget {
    // The new file replaces the link. For generated outputs (thumbnails,
    // copies in the output directory, pages), so that a link planted at
    // their name cannot redirect the write onto another file.
    Replace,
    // The file the link leads to is replaced and the link stays. For a file
    // the user points at by name, such as the preferences file.
    Follow,
};

// Which file a write may replace at its target's name: a file of the
// program's own or one the user names (by LinkAtTarget), or a photo of the
// user rewritten in place, which only ever replaces the very file its entry
// read, and only while that file may be changed (InPlacePhoto).
class WriteTarget {
public:
    WriteTarget(LinkAtTarget links) : links_(links) {}

    // The photo is told the file that replaced it, for the next rewrite.
    static WriteTarget Photo(InPlacePhoto& photo) {
        WriteTarget target(LinkAtTarget::Follow);
        target.photo_ = &photo;
        return target;
    }

    LinkAtTarget links() const { return links_; }
    // nullptr for anything but a photo rewritten in place.
    InPlacePhoto* photo() const { return photo_; }

private:
    LinkAtTarget links_;
    InPlacePhoto* photo_ = nullptr;
};

}  // namespace kavel
